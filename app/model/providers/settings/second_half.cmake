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

# Against camsim: plans, detection levels, tracking, devices without the features.
corvane_test(NAME app_model_settings_families_sim_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/second_half_sim_test.cpp
  LIBS app_model_settings p2p_bridge_plugin corvane_camsim_fixture corvane_test_support Qt6::Test
  LABELS sim
  MAIN core)
if(TARGET app_model_settings_families_sim_test)
  target_include_directories(app_model_settings_families_sim_test PRIVATE ${PROJECT_SOURCE_DIR}/app/device/tests/sim)
endif()
add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/plan_fuzz ${CMAKE_CURRENT_BINARY_DIR}/plan_fuzz)

# Against cloudsim: the firmware offer and the firmware hosts.
corvane_test(NAME app_model_settings_families_net_test
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/second_half_cloud_test.cpp
  LIBS corvane_store_fixture app_model_settings corvane_cloudsim_fixture corvane_test_support Qt6::Network Qt6::Test
  LABELS net
  MAIN gui)
if(TARGET app_model_settings_families_net_test)
  target_include_directories(app_model_settings_families_net_test PRIVATE ${PROJECT_SOURCE_DIR}/app/model/providers/tests
    ${PROJECT_SOURCE_DIR}/app/stores/tests ${PROJECT_SOURCE_DIR}/app/cloud_api/tests)
endif()
