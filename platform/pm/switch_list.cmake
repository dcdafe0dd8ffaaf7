# The switch list: over the window manager's task list on X11 (EWMH, and
# the X-Resource extension for the processes of windows that name none),
# else over our own frames; and the printable form of outside texts.
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/printable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/switch_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_switch_list.cpp)
# Only the headers: the library is loaded when the task list is first asked for.
pkg_check_modules(XRES REQUIRED x11 xres)
target_include_directories(veltrix_platform PRIVATE ${XRES_INCLUDE_DIRS})
target_link_libraries(veltrix_platform PRIVATE ${CMAKE_DL_LIBS})
