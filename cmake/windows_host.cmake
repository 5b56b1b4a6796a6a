# The cross build's helpers from the build machine: a native Linux build of this
# tree makes the art generator (whose pictures the Windows build ships) and,
# for the check under Wine, the Linux game and the tour that compares the two.
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

set(CORVANEL_HOST_BUILD_DIR ${CMAKE_BINARY_DIR}/host CACHE PATH
    "A native Linux build of this tree (configured like the debug preset when missing)")
set(CORVANEL_ARTGEN_EXECUTABLE ${CORVANEL_HOST_BUILD_DIR}/tools/corvanel_artgen CACHE FILEPATH
    "corvanel_artgen built for the build machine, used instead of building one (cross builds)")

set(host_targets corvanel_artgen)
set(host_outputs ${CORVANEL_HOST_BUILD_DIR}/tools/corvanel_artgen)
if(CORVANEL_TESTS)
  set(CORVANEL_HOST_GAME ${CORVANEL_HOST_BUILD_DIR}/run/corvanel)
  set(CORVANEL_HOST_TOUR ${CORVANEL_HOST_BUILD_DIR}/tests/wine/wine_tour_tests)
  list(APPEND host_targets corvanel wine_tour_tests)
  list(APPEND host_outputs ${CORVANEL_HOST_GAME} ${CORVANEL_HOST_TOUR})
endif()

# Always run: the native build decides what is out of date.
add_custom_target(corvanel_host ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBINARY_DIR=${CORVANEL_HOST_BUILD_DIR}
          "-DTARGETS=${host_targets}" -P ${CMAKE_CURRENT_LIST_DIR}/host_build.cmake
  BYPRODUCTS ${host_outputs}
  COMMENT "Building the native helpers in ${CORVANEL_HOST_BUILD_DIR}"
  USES_TERMINAL
  VERBATIM)
