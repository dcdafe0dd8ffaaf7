# The process list dialog.
target_sources(veltrix_dialogs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/process_list_dialog.cpp)
