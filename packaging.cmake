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

# cpack -G DEB: a package for Debian 12; resources/desktop/debian_package.cmake
# adds what Debian expects beyond the installed files.
set(CPACK_PACKAGE_NAME veltrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Veltrix developers <veltrix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Watch the swap file and the drives in a small desktop strip")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Veltrix3 shows the size of the swap file SWAPPER.DAT and the free space of
its drive in a small borderless strip parked on the desktop. A larger display
adds the elapsed time, the number of processes and threads, and one line per
drive. It can beep when the swap file changes size, has an alarm clock, a
process list and a logging window that records every change of the swap file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_PRE_BUILD_SCRIPTS ${desktop}/debian_package.cmake)
set(CPACK_VELTRIX_COPYRIGHT ${desktop}/copyright)
set(CPACK_VELTRIX_PRIVATE_DIR ${VELTRIX_PRIVATE_DIR})
set(CPACK_VELTRIX_PROGRAM Veltrix3)
set(CPACK_VELTRIX_STRIP ${CMAKE_STRIP})
# The tones are played through ALSA, loaded at the first one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libasound2)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
