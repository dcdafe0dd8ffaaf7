# Control-program services on Linux.
target_sources(veltrix_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/alsa_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/country.cpp
  ${CMAKE_CURRENT_LIST_DIR}/deadline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drive_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drive_queries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_write.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_file_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_memory_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_processes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_accounting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mount_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mountinfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_hold.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_info.cpp)

find_package(ALSA REQUIRED)
find_package(Threads REQUIRED)
# ALSA is loaded when the first tone plays (alsa_sound.cpp): only its header here.
target_include_directories(veltrix_platform PRIVATE ${ALSA_INCLUDE_DIRS})
target_link_libraries(veltrix_platform PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
