# The schedule, detection, AI, alarm, image, zoom and firmware families of
# DeviceSettingProvider, and their tests. The pieces that stand apart from the facade
# (plan records, level tables, firmware bars and hosts) are app_model_settings_parts.
include(${CMAKE_CURRENT_SOURCE_DIR}/settings_parts.cmake)
target_link_libraries(app_model_settings PUBLIC app_model_settings_parts)
target_sources(app_model_settings PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_ai.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_alarm.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_detection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_firmware.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/firmware_upgrade_service.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_image.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_legacy_ai.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_motion_params.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_nvr_firmware.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_schedules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_zoom.cpp)

add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/plan_fuzz ${CMAKE_CURRENT_BINARY_DIR}/plan_fuzz)

