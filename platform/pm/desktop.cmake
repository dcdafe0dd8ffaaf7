# The desktop's palette objects, drops on our frames, and their Qt windows.
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/desktop_objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_palettes.cpp)
