# Menus, accelerator tables, module resources and the help manager.
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/accel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_menu_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/null_help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp)
# The help manager's last place to look for the help library.
target_compile_definitions(veltrix_platform PRIVATE
  VELTRIX_INSTALL_PREFIX="${CMAKE_INSTALL_PREFIX}")
