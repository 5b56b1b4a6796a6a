# A cross build's tools come from a native Linux build of this tree
# (CORVANEL_HOST_BUILD_DIR), built beforehand as a step of its own.
# corvanel_require_host_tools(BUILD <name> TARGETS <targets...> FILES <paths...>)
# stops configuring when a file (relative to that tree) is missing, naming the
# command that builds the targets; sets host_dir to the tree's absolute path.
function(corvanel_require_host_tools)
  cmake_parse_arguments(arg "" "BUILD" "TARGETS;FILES" ${ARGN})
  list(JOIN arg_TARGETS " " targets)
  set(CORVANEL_HOST_BUILD_DIR "" CACHE PATH "A native Linux build of this tree with its tools built")
  if(NOT CORVANEL_HOST_BUILD_DIR)
    message(FATAL_ERROR "Set CORVANEL_HOST_BUILD_DIR to a native Linux build of this tree (the ${arg_BUILD} "
                        "preset names build/debug) and build the tools there first:\n  cmake --preset debug && "
                        "cmake --build --preset debug --target ${targets}\n")
  endif()
  cmake_path(ABSOLUTE_PATH CORVANEL_HOST_BUILD_DIR BASE_DIRECTORY ${CMAKE_SOURCE_DIR} NORMALIZE
             OUTPUT_VARIABLE dir)
  set(missing_tools "")
  foreach(file IN LISTS arg_FILES)
    if(NOT EXISTS ${dir}/${file})
      string(APPEND missing_tools "\n  ${dir}/${file}")
    endif()
  endforeach()
  if(missing_tools)
    cmake_path(COMPARE "${dir}" EQUAL "${CMAKE_SOURCE_DIR}/build/debug" is_debug_preset)
    if(is_debug_preset)
      set(command "cmake --preset debug && cmake --build --preset debug --target ${targets}")
    else()
      string(CONCAT command "cmake -S ${CMAKE_SOURCE_DIR} -B ${dir} && "
                            "cmake --build ${dir} --target ${targets}")
    endif()
    message(FATAL_ERROR "The ${arg_BUILD} build takes its native tools from a built Linux tree "
                        "(CORVANEL_HOST_BUILD_DIR: \"${CORVANEL_HOST_BUILD_DIR}\"), and these are missing:"
                        "${missing_tools}\nBuild them first, from ${CMAKE_SOURCE_DIR}:\n  ${command}\n")
  endif()
  set(host_dir ${dir} PARENT_SCOPE)
endfunction()
