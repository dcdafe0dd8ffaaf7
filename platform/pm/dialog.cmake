# Dialogs: the dialog manager, one file per control kind over what every
# control shares, and the controls' Qt widgets.
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dialog_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_list_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_scrollbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_spin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_static.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_controls.cpp)
