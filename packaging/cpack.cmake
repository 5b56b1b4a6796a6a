# The packages players install, made by CPack from this build's install rules:
# on Linux a Debian package (cpack -G DEB), in the Windows build an NSIS
# installer (cpack -G NSIS). Both take the version from project().
set(CPACK_PACKAGE_NAME corvanel)
set(CPACK_PACKAGE_VENDOR Corvanel)
set(CPACK_PACKAGE_CONTACT ${CORVANEL_CONTACT})
set(CPACK_PACKAGE_HOMEPAGE_URL ${CORVANEL_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "walk and jump with twenty characters at once")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Corvanel is a small 2D game: a title screen with a menu, then a play\n"
       "screen where twenty characters walk and jump together as the player\n"
       "steers them with the arrow keys or a game controller. It plays in a\n"
       "window or in full screen, records sessions to replay later and saves\n"
       "screenshots.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Corvanel)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# The installer shows it on a page of its own, to accept before installing.
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR NSIS)
  set(CPACK_PACKAGE_FILE_NAME corvanel-${PROJECT_VERSION}-setup)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Corvanel)
  # A 64-bit installer for a 64-bit program: Program Files, the 64-bit
  # registry, and no 32-bit support needed to run it. CPack's uninstaller
  # deletes Software\Corvanel\Corvanel but not the vendor key above it,
  # which would stay behind empty.
  # SetDateSave off: the installer keeps no file times of the machine that made it.
  string(CONCAT CPACK_NSIS_DEFINES
         "Target amd64-unicode\n"
         "SetDateSave off\n"
         "Function un.onUninstSuccess\n"
         "  DeleteRegKey /ifempty SHCTX 'Software\\\\${CPACK_PACKAGE_VENDOR}'\n"
         "FunctionEnd\n")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_PACKAGE_NAME Corvanel)
  set(CPACK_NSIS_DISPLAY_NAME Corvanel)
  set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/res/corvanel.ico)
  set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/res/corvanel.ico)
  set(CPACK_NSIS_INSTALLED_ICON_NAME corvanel.exe)
  set(CPACK_NSIS_URL_INFO_ABOUT ${CORVANEL_HOMEPAGE})
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  # The program and its bitmaps share the install folder; the shortcut starts
  # it there (the folder NSIS last wrote to is the shortcut's working folder).
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_PACKAGE_EXECUTABLES corvanel Corvanel)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Libraries from the binary. The text's glyphs are built into it: no font.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

# CPack dates the files it packs by SOURCE_DATE_EPOCH, when it is set as it runs.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake.in ${CMAKE_BINARY_DIR}/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_project.cmake)

include(CPack)
