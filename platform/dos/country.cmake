target_sources(veltrix_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/country.cpp)
