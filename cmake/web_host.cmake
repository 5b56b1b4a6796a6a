# The web build's tools from the build machine, made beforehand by a native
# build of this tree (the web preset names the debug preset's): the art
# generator, whose bitmaps the page carries, and the glyph table maker, whose
# table stands in for FreeType. Building them is a step of its own, run first:
#   cmake --preset debug && cmake --build --preset debug --target corvanel_artgen corvanel_glyph_table
set(CORVANEL_HOST_BUILD_DIR "" CACHE PATH "A native Linux build of this tree with its tools built")
if(NOT CORVANEL_HOST_BUILD_DIR)
  message(FATAL_ERROR "Set CORVANEL_HOST_BUILD_DIR to a native Linux build of this tree (the web preset "
                      "names build/debug) and build the tools there first:\n  cmake --preset debug && "
                      "cmake --build --preset debug --target corvanel_artgen corvanel_glyph_table\n")
endif()
cmake_path(ABSOLUTE_PATH CORVANEL_HOST_BUILD_DIR BASE_DIRECTORY ${CMAKE_SOURCE_DIR} NORMALIZE
           OUTPUT_VARIABLE host_dir)
set(missing_tools "")
foreach(tool tools/corvanel_artgen tools/corvanel_glyph_table)
  if(NOT EXISTS ${host_dir}/${tool})
    string(APPEND missing_tools "\n  ${host_dir}/${tool}")
  endif()
endforeach()
if(missing_tools)
  message(FATAL_ERROR "The web build takes its native tools from a built Linux tree "
                      "(CORVANEL_HOST_BUILD_DIR: \"${CORVANEL_HOST_BUILD_DIR}\"), and these are missing:"
                      "${missing_tools}\nBuild them first, from ${CMAKE_SOURCE_DIR}:\n  cmake -S . -B ${host_dir} && "
                      "cmake --build ${host_dir} --target corvanel_artgen corvanel_glyph_table\n")
endif()
set(CORVANEL_ARTGEN_EXECUTABLE ${host_dir}/tools/corvanel_artgen CACHE FILEPATH
    "corvanel_artgen built for the build machine, used instead of building one (cross builds)")
set(CORVANEL_GLYPH_TABLE_EXECUTABLE ${host_dir}/tools/corvanel_glyph_table CACHE FILEPATH
    "corvanel_glyph_table built for the build machine (the web build)")
