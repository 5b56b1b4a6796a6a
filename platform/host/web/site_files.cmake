# Writes the page's service worker (SITE/service_worker.js) from TEMPLATE
# with the list of the site's files and a hash of their contents, so that
# any change to the page makes a new worker and a new cache:
#   cmake -DSITE=build/web/site -DTEMPLATE=platform/host/web/service_worker.js -P site_files.cmake
# The worker is rewritten only when the hash changes.
file(GLOB names RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names service_worker.js)
list(SORT names)
set(listing "")
set(quoted "")
foreach(name IN LISTS names)
  if(IS_DIRECTORY ${SITE}/${name})
    continue()
  endif()
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND listing "${name} ${hash}\n")
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 CORVANEL_SITE_HASH "${listing}")
string(SUBSTRING ${CORVANEL_SITE_HASH} 0 16 CORVANEL_SITE_HASH)
list(JOIN quoted ", " CORVANEL_SITE_FILES)
configure_file(${TEMPLATE} ${SITE}/service_worker.js @ONLY)
