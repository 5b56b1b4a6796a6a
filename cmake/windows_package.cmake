# corvanel-windows.zip: one folder holding the executable and its ten bitmaps,
# ready to unpack and run; the installer (cpack) lays out the same folder.
set(CORVANEL_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package)
set(CORVANEL_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/corvanel-windows.zip)

add_custom_command(
  OUTPUT ${CORVANEL_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CORVANEL_PACKAGE_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANEL_PACKAGE_STAGE}/Corvanel
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:corvanel> ${CORVANEL_BITMAPS} ${CORVANEL_PACKAGE_STAGE}/Corvanel
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${CORVANEL_PACKAGE_STAGE}/Corvanel/LICENSE.txt
  # Dated by the sources, in name order, with no times of this machine's files.
  COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/reproducible_zip.py ${CORVANEL_PACKAGE_ZIP}
          ${CORVANEL_PACKAGE_STAGE}/Corvanel ${CORVANEL_SOURCE_DATE}
  DEPENDS corvanel ${CORVANEL_BITMAPS} ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/cmake/reproducible_zip.py
  COMMENT "Packing corvanel-windows.zip"
  VERBATIM)
add_custom_target(corvanel_zip ALL DEPENDS ${CORVANEL_PACKAGE_ZIP})

install(TARGETS corvanel RUNTIME DESTINATION .)
install(FILES ${CORVANEL_BITMAPS} DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
