# A Debian package's program is compiled with the flags Debian compiles its
# packages with, hardening included, as dpkg-buildflags gives them.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(FATAL_ERROR "The Debian package is built with dpkg-buildflags' flags (Debian: dpkg-dev)")
endif()

function(corvanel_debian_flags name out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${DPKG_BUILDFLAGS} --get ${name}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

corvanel_debian_flags(CPPFLAGS cpp_flags)
corvanel_debian_flags(CFLAGS c_flags)
corvanel_debian_flags(CXXFLAGS cxx_flags)
corvanel_debian_flags(LDFLAGS ld_flags)
string(APPEND CMAKE_C_FLAGS " ${cpp_flags} ${c_flags}")
string(APPEND CMAKE_CXX_FLAGS " ${cpp_flags} ${cxx_flags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${ld_flags}")
