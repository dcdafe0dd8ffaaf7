# Control-program services on Linux (the country information has its own list).
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/drive_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mount_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mountinfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_info.cpp)
