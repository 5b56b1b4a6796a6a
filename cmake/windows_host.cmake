# The cross build's tools from the build machine, made beforehand by a native
# Linux build of this tree (the windows preset names the debug preset's): the
# art generator, whose pictures the Windows build ships, and, for the check
# under Wine, the Linux game and the tour that compares the two. The Windows
# build only uses them; building them is a step of its own, run first:
#   cmake --preset debug && cmake --build --preset debug --target corvanel_artgen corvanel wine_tour_tests
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

set(CORVANEL_HOST_BUILD_DIR "" CACHE PATH "A native Linux build of this tree with its tools built")
if(NOT CORVANEL_HOST_BUILD_DIR)
  message(FATAL_ERROR "Set CORVANEL_HOST_BUILD_DIR to a native Linux build of this tree (the windows "
                      "preset names build/debug) and build the tools there first:\n  cmake --preset debug && "
                      "cmake --build --preset debug --target corvanel_artgen corvanel wine_tour_tests\n")
endif()
cmake_path(ABSOLUTE_PATH CORVANEL_HOST_BUILD_DIR BASE_DIRECTORY ${CMAKE_SOURCE_DIR} NORMALIZE
           OUTPUT_VARIABLE host_dir)

set(host_targets corvanel_artgen)
set(host_tools ${host_dir}/tools/corvanel_artgen)
if(CORVANEL_TESTS)
  set(CORVANEL_HOST_TOUR ${host_dir}/tests/wine/wine_tour_tests)
  list(APPEND host_targets corvanel wine_tour_tests)
  list(APPEND host_tools ${host_dir}/run/corvanel ${CORVANEL_HOST_TOUR})
endif()

set(missing_tools "")
foreach(tool IN LISTS host_tools)
  if(NOT EXISTS ${tool})
    string(APPEND missing_tools "\n  ${tool}")
  endif()
endforeach()
if(missing_tools)
  list(JOIN host_targets " " targets)
  cmake_path(COMPARE "${host_dir}" EQUAL "${CMAKE_SOURCE_DIR}/build/debug" is_debug_preset)
  if(is_debug_preset)
    set(command "cmake --preset debug && cmake --build --preset debug --target ${targets}")
  else()
    string(CONCAT command "cmake -S ${CMAKE_SOURCE_DIR} -B ${host_dir} && "
                          "cmake --build ${host_dir} --target ${targets}")
  endif()
  message(FATAL_ERROR "The Windows build takes its native tools from a built Linux tree "
                      "(CORVANEL_HOST_BUILD_DIR: \"${CORVANEL_HOST_BUILD_DIR}\"), and these are missing:"
                      "${missing_tools}\nBuild them first, from ${CMAKE_SOURCE_DIR}:\n  ${command}\n")
endif()

set(CORVANEL_ARTGEN_EXECUTABLE ${host_dir}/tools/corvanel_artgen CACHE FILEPATH
    "corvanel_artgen built for the build machine, used instead of building one (cross builds)")
