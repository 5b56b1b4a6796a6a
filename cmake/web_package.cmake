# The page: corvanel.html, .js and .wasm, and the ten bitmaps packed as
# corvanel.data (with its loader, corvanel-data.js), in one folder that any
# static web server can serve.
set(CORVANEL_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(web_dir ${CMAKE_SOURCE_DIR}/platform/host/web)
set_target_properties(corvanel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CORVANEL_SITE_DIR} SUFFIX .html)
target_link_options(corvanel PRIVATE
  # The message loop waits by handing the browser its turn. Only the
  # functions that can be on the stack then are made able to unwind and
  # resume (asyncify_waits.txt): the wait for the next event and the message
  # box, and the loops and window procedures that lead to them. The rest
  # (drawing, blits, the picture's way to the canvas) runs uninstrumented,
  # smaller and faster. The list names the functions this build keeps: one
  # the optimiser inlines (DispatchMessageA, WinMain, MessageBoxA...) is
  # instrumented inside its caller, and naming it would only make the linker
  # warn. The page's tour and message-box check fail if a function on those
  # paths is missing.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_ONLY=@${web_dir}/asyncify_waits.txt
  # Nothing of the program below 64 KiB: addresses there read as resource numbers.
  -sGLOBAL_BASE=65536
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432
  -sFORCE_FILESYSTEM -sMINIFY_HTML=0
  "-sEXPORTED_FUNCTIONS=_main,_malloc" "-sEXPORTED_RUNTIME_METHODS=ccall,stringToUTF8"
  --pre-js ${web_dir}/page.js --shell-file ${web_dir}/shell.html)
set_property(TARGET corvanel APPEND PROPERTY LINK_DEPENDS ${web_dir}/page.js ${web_dir}/shell.html
                                                 ${web_dir}/asyncify_waits.txt)

# The bitmaps at the root of the virtual file system, where the program starts.
# The packager is given the site's names alone: the loader it writes names
# the package as given, and the page would tell its visitors the build's folder.
set(preload "")
foreach(bitmap IN LISTS CORVANEL_BITMAP_NAMES)
  list(APPEND preload ${CORVANEL_RUN_DIR}/${bitmap}@/${bitmap})
endforeach()
add_custom_command(
  OUTPUT ${CORVANEL_SITE_DIR}/corvanel.data ${CORVANEL_SITE_DIR}/corvanel-data.js
  COMMAND ${CMAKE_COMMAND} "-DPRELOAD=${preload}" -DDATA=corvanel.data -DLOADER=corvanel-data.js
          -P ${web_dir}/pack_bitmaps.cmake
  COMMAND ${CMAKE_COMMAND} -DDATA=corvanel.data -DLOADER=corvanel-data.js
          -P ${CMAKE_SOURCE_DIR}/cmake/web_package_uuid.cmake
  DEPENDS ${CORVANEL_BITMAPS} ${web_dir}/pack_bitmaps.cmake ${CMAKE_SOURCE_DIR}/cmake/web_package_uuid.cmake
  WORKING_DIRECTORY ${CORVANEL_SITE_DIR}
  COMMENT "Packing the bitmaps for the page"
  VERBATIM)
add_custom_target(corvanel_web_data ALL DEPENDS ${CORVANEL_SITE_DIR}/corvanel.data)
add_dependencies(corvanel_web_data corvanel_art)
add_dependencies(corvanel corvanel_web_data)

# Installable and offline: the manifest with the desktop's icons, and the
# service worker, written last with the hash of everything else in the site.
get_directory_property(icon_sizes DIRECTORY ${CMAKE_SOURCE_DIR}/res DEFINITION CORVANEL_ICON_SIZES)
set(icon_copies "")
set(manifest_icons "")
foreach(size IN LISTS icon_sizes)
  add_custom_command(
    OUTPUT ${CORVANEL_SITE_DIR}/corvanel-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/res/corvanel-${size}.png ${CORVANEL_SITE_DIR}/
    DEPENDS ${CMAKE_BINARY_DIR}/res/corvanel-${size}.png
    VERBATIM)
  list(APPEND icon_copies ${CORVANEL_SITE_DIR}/corvanel-${size}.png)
  list(APPEND manifest_icons "{\"src\": \"corvanel-${size}.png\", \"sizes\": \"${size}x${size}\", \"type\": \"image/png\"}")
endforeach()
list(JOIN manifest_icons ",\n    " manifest_icons)
file(CONFIGURE OUTPUT ${CORVANEL_SITE_DIR}/corvanel.webmanifest CONTENT [[{
  "name": "Corvanel",
  "short_name": "Corvanel",
  "start_url": "corvanel.html",
  "scope": ".",
  "display": "fullscreen",
  "orientation": "any",
  "background_color": "#000000",
  "theme_color": "#000000",
  "icons": [
    ${manifest_icons}
  ]
}
]])
add_custom_target(corvanel_web_icons ALL DEPENDS ${icon_copies})
add_dependencies(corvanel_web_icons corvanel_icon)
add_custom_target(corvanel_web_offline ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${CORVANEL_SITE_DIR} -DTEMPLATE=${web_dir}/service_worker.js
          -P ${web_dir}/site_files.cmake
  COMMENT "Listing the page's files for its service worker"
  VERBATIM)
add_dependencies(corvanel_web_offline corvanel corvanel_web_data corvanel_web_icons)

# The page's own memcpy, memmove, memcmp, memset and wmemset, checked
# against byte loops under node by scripts/web-check.sh.
add_executable(corvanel_c_library_test ${CMAKE_SOURCE_DIR}/tests/web/c_library_test.cpp
  ${web_dir}/bulk_memory.cpp ${web_dir}/wide_compare.cpp ${web_dir}/wide_fill.cpp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/web/c_library_test.cpp PROPERTIES COMPILE_OPTIONS -fno-builtin)
target_link_libraries(corvanel_c_library_test PRIVATE corvanel_warnings)
# One file, the program inside the script: node then runs it without fetching.
target_link_options(corvanel_c_library_test PRIVATE -sSINGLE_FILE -sENVIRONMENT=node)
