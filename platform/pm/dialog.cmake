# Dialogs, their templates and controls, and the controls' Qt widgets.
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_dialog.cpp)
