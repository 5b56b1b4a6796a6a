# Packs the bitmaps for the page with Emscripten's file packager:
#   cmake "-DPRELOAD=a.bmp@/a.bmp;..." -DDATA=corvanel.data -DLOADER=corvanel-data.js -P pack_bitmaps.cmake
# The packager, run on its own, always reminds that the program must be
# built with -sFORCE_FILESYSTEM; the page's program is (web_package.cmake),
# so that one line is dropped. Anything else it says is shown, and a failure
# fails the build.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          python3 /usr/share/emscripten/tools/file_packager.py ${DATA} --preload ${PRELOAD} --js-output=${LOADER}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
string(REGEX REPLACE "Remember to build the main file with `-sFORCE_FILESYSTEM`[^\n]*\n?" "" errors "${errors}")
string(STRIP "${output}${errors}" said)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "file_packager.py failed (${result}): ${said}")
elseif(said)
  message(WARNING "file_packager.py: ${said}")
endif()
