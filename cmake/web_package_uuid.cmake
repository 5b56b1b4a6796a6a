# The bitmaps' loader names its package by a random UUID each time it is
# written; this names it by a hash of the package instead, which changes
# exactly when the package does, so the same bitmaps give the same loader:
#   cmake -DDATA=corvanel.data -DLOADER=corvanel-data.js -P web_package_uuid.cmake
file(SHA256 ${DATA} hash)
string(SUBSTRING ${hash} 0 8 a)
string(SUBSTRING ${hash} 8 4 b)
string(SUBSTRING ${hash} 12 4 c)
string(SUBSTRING ${hash} 16 4 d)
string(SUBSTRING ${hash} 20 12 e)
file(READ ${LOADER} loader)
string(REGEX REPLACE "\"package_uuid\": \"[^\"]*\"" "\"package_uuid\": \"${a}-${b}-${c}-${d}-${e}\"" named "${loader}")
if(named STREQUAL loader AND NOT loader MATCHES "\"package_uuid\": \"${a}-")
  message(FATAL_ERROR "${LOADER} names no package_uuid to replace")
endif()
file(WRITE ${LOADER} "${named}")
