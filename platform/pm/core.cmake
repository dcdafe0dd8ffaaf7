# Windows, the queue and timers, input, tracking, message boxes, the
# clipboard, the file dialog and the pointer, painting and presentation
# parameters, and both drivers.
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_hints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/monitors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_clipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_file_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_pointer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/null_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_x11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_wm_hints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paint_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presparam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_paint.cpp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(veltrix_platform PRIVATE PkgConfig::XCB PkgConfig::FONTCONFIG)
