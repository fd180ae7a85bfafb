# Packages: DEB and TGZ on Linux, ZIP and an NSIS installer on Windows, a disk
# image on macOS. Built with cpack from a build tree.
set(CPACK_PACKAGE_NAME tarnex)
set(CPACK_PACKAGE_VENDOR "${TARNEX_PUBLISHER}")
set(CPACK_PACKAGE_CONTACT "${TARNEX_PUBLISHER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Calculator for choosing the number of classes in latent class and profile models")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarnex adds to a mixture model's BIC a penalty for classes that the model cannot tell \
apart well, from the sample size, the number of classes and the entropy of the \
classification. As with the BIC, the smallest value marks the model to prefer.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Tarnex")
set(CPACK_PACKAGE_EXECUTABLES "Tarnex" "Tarnex")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR "ZIP;NSIS")
  set(CPACK_NSIS_DISPLAY_NAME "Tarnex ${TARNEX_SHORT_VERSION}")
  set(CPACK_NSIS_PACKAGE_NAME "Tarnex")
  set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/resources/windows/tarnex.ico")
  set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/resources/windows/tarnex.ico")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\Tarnex.exe")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
elseif(APPLE)
  set(CPACK_GENERATOR "DragNDrop")
  set(CPACK_DMG_VOLUME_NAME "Tarnex")
  set(CPACK_PACKAGE_ICON "${PROJECT_SOURCE_DIR}/resources/macos/tarnex.icns")
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The platform plugins are loaded at run time, so no library dependency names them.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()

include(CPack)
