# Menus, accelerator tables, module resources and the help manager.
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/accel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp)
