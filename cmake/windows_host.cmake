# The cross build's tools from the build machine, made beforehand by a native
# Linux build of this tree (the windows preset names the debug preset's): the
# art generator, whose pictures the Windows build ships, and, for the check
# under Wine, the Linux game and the tour that compares the two. The Windows
# build only uses them; building them is a step of its own, run first:
#   cmake --preset debug && cmake --build --preset debug --target corvanel_artgen corvanel wine_tour_tests
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

set(host_targets corvanel_artgen)
set(host_files tools/corvanel_artgen)
if(CORVANEL_TESTS)
  list(APPEND host_targets corvanel wine_tour_tests)
  list(APPEND host_files run/corvanel tests/wine/wine_tour_tests)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/host_tools.cmake)
corvanel_require_host_tools(BUILD Windows TARGETS ${host_targets} FILES ${host_files})
if(CORVANEL_TESTS)
  set(CORVANEL_HOST_TOUR ${host_dir}/tests/wine/wine_tour_tests)
endif()

set(CORVANEL_ARTGEN_EXECUTABLE ${host_dir}/tools/corvanel_artgen CACHE FILEPATH
    "corvanel_artgen built for the build machine, used instead of building one (cross builds)")
