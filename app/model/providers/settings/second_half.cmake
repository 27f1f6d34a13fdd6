# The schedule, detection, AI, alarm, image, zoom and firmware families of
# DeviceSettingProvider, and their tests.
target_sources(app_model_settings PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_ai.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_alarm.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_detection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_firmware.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_image.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_legacy_ai.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_nvr_firmware.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_schedules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_zoom.cpp)
