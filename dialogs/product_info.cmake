# The product information dialog.
target_sources(veltrix_dialogs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/product_info.cpp)
