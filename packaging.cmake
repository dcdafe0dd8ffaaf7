# Installing: the program, its platform library and the modules it loads
# on demand live together in lib/veltrix (the program finds the modules in
# its own directory, and the libraries by a run path relative to itself);
# bin/Veltrix3 is a link to it. The help library goes beside the program
# too, so that it is found whatever the prefix. The desktop entry, the
# icons, the manual page and an autostart entry (for the user to copy into
# ~/.config/autostart) go where the desktop looks for them.
include(GNUInstallDirs)
set(VELTRIX_PRIVATE_DIR ${CMAKE_INSTALL_LIBDIR}/veltrix)
install(TARGETS Veltrix3 RUNTIME DESTINATION ${VELTRIX_PRIVATE_DIR})
install(TARGETS veltrix_platform LIBRARY DESTINATION ${VELTRIX_PRIVATE_DIR})
install(TARGETS veltlog veltrix_theseus0 LIBRARY DESTINATION ${VELTRIX_PRIVATE_DIR})
install(FILES ${CMAKE_BINARY_DIR}/bin/Veltrix.HLP DESTINATION ${VELTRIX_PRIVATE_DIR})
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK ../${VELTRIX_PRIVATE_DIR}/Veltrix3
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Veltrix3\" SYMBOLIC)")

set(desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
install(FILES ${desktop}/veltrix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/veltrix-autostart.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/veltrix
  RENAME veltrix.desktop)
set(icons ${CMAKE_SOURCE_DIR}/resources/icons)
install(FILES ${icons}/veltrix.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${icons}/veltrix-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME veltrix.png)
endforeach()
string(TIMESTAMP VELTRIX_DATE "%Y-%m-%d" UTC)
configure_file(${desktop}/Veltrix3.1.in ${CMAKE_BINARY_DIR}/Veltrix3.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/Veltrix3.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB: a package for Debian 12.
set(CPACK_PACKAGE_NAME veltrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Veltrix developers <veltrix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Watch the swap file and the drives in a small desktop strip")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tones are played through ALSA, loaded at the first one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libasound2)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
