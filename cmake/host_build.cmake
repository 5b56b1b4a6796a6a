# Builds, on the build machine itself, what the Windows build needs from Linux:
# the art generator, the Linux game to compare with, and the tour that compares.
# Usage: cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DTARGETS=a;b -P host_build.cmake
if(NOT EXISTS ${BINARY_DIR}/CMakeCache.txt)
  # The same settings as the debug preset, so that preset can share this folder.
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G Ninja
                          -DCMAKE_BUILD_TYPE=Debug -DCORVANEL_WERROR=ON
                  COMMAND_ERROR_IS_FATAL ANY)
elseif(NOT EXISTS ${BINARY_DIR}/build.ninja AND NOT EXISTS ${BINARY_DIR}/Makefile)
  # Configured once, but generating failed.
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} COMMAND_ERROR_IS_FATAL ANY)
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel ${cores} --target ${TARGETS}
                COMMAND_ERROR_IS_FATAL ANY)
