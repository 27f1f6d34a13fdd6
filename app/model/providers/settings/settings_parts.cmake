# The pieces of the device settings provider that stand apart from its facade: plan
# record decoding, the detection level tables and the firmware upgrade bars.
add_library(app_model_settings_parts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/firmware_hosts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firmware_upgrade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firmware_versions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plan_record_reader.cpp)
corvane_warnings(app_model_settings_parts)
target_link_libraries(app_model_settings_parts PUBLIC app_model app_model_interface app_model_records app_device app_cloud_api
  app_logging app_core_base QCoro6::Core Qt6::Core)
