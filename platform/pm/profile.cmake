# Profiles: the INI text format and the Prf calls over it.
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_format.cpp)
