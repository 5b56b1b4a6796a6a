# The web build's tools from the build machine, made beforehand by a native
# build of this tree (the web preset names the debug preset's): the art
# generator, whose bitmaps the page carries, and the glyph table maker, whose
# table stands in for FreeType. Building them is a step of its own, run first:
#   cmake --preset debug && cmake --build --preset debug --target corvanel_artgen corvanel_glyph_table
include(${CMAKE_CURRENT_LIST_DIR}/host_tools.cmake)
corvanel_require_host_tools(BUILD web TARGETS corvanel_artgen corvanel_glyph_table
                            FILES tools/corvanel_artgen tools/corvanel_glyph_table)
set(CORVANEL_ARTGEN_EXECUTABLE ${host_dir}/tools/corvanel_artgen CACHE FILEPATH
    "corvanel_artgen built for the build machine, used instead of building one (cross builds)")
set(CORVANEL_GLYPH_TABLE_EXECUTABLE ${host_dir}/tools/corvanel_glyph_table CACHE FILEPATH
    "corvanel_glyph_table built for the build machine (the web build)")

# The pixel loops become WebAssembly's 128-bit vectors where the compiler can
# make them so, and block copies and fills its memory.copy and memory.fill.
add_compile_options(-msimd128 -mbulk-memory)
