# Bitmaps and area-fill patterns, statics that show a bitmap, the ink of
# controls drawn outside paints, and their Qt side.
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_bitmap.cpp)
