# The date every artefact carries: the caller's SOURCE_DATE_EPOCH, else the
# last commit's, else the top CMakeLists.txt's (a tree without its history).
# Set for this configure, where string(TIMESTAMP) reads it, and kept as
# CORVANEL_SOURCE_DATE for the steps that run later (CPack, the zip).
# Nothing a build makes then depends on the day or the folder it is made in.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(CORVANEL_SOURCE_DATE "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE CORVANEL_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(NOT git_status EQUAL 0)
      set(CORVANEL_SOURCE_DATE "")
    endif()
  endif()
  if(CORVANEL_SOURCE_DATE STREQUAL "")
    file(TIMESTAMP ${CMAKE_SOURCE_DIR}/CMakeLists.txt CORVANEL_SOURCE_DATE "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${CORVANEL_SOURCE_DATE}")
endif()
