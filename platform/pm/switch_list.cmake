# The switch list: over the window manager's task list on X11 (EWMH, and
# the X-Resource extension for the processes of windows that name none),
# else over our own frames; and the printable form of outside texts.
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/printable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/switch_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_switch_list.cpp)
pkg_check_modules(XRES REQUIRED IMPORTED_TARGET x11 xres)
target_link_libraries(veltrix_platform PRIVATE PkgConfig::XRES)
