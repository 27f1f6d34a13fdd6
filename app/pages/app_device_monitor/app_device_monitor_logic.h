// The detection and alarm tab's controller: the tab state, the load that reads what the
// tab shows for every selection, and the parts that act for its rows, each registered
// under its own type with the state's tag so that each row view finds it. Loads may
// overlap (the selection changes while reads are outstanding); each is numbered and
// writes the tab state only while it is the latest for the device still selected. The
// device's own model takes every answer: it belongs to that device.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "pages/app_device_monitor/alarm_light_logic.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"
#include "pages/app_device_monitor/baby_care_logic.h"
#include "pages/app_device_monitor/cloud_switch_logic.h"
#include "pages/app_device_monitor/detection_time_logic.h"
#include "pages/app_device_monitor/frequency_detection_logic.h"
#include "pages/app_device_monitor/frequency_level_logic.h"
#include "pages/app_device_monitor/human_follow_logic.h"
#include "pages/app_device_monitor/motion_interval_logic.h"
#include "pages/app_device_monitor/motion_type_logic.h"
#include "pages/app_device_monitor/regional_cell_logic.h"
#include "pages/app_device_monitor/sensitivity_logic.h"
#include "pages/app_device_monitor/vehicle_detection_logic.h"
#include "pages/app_device_monitor/video_time_logic.h"
#include "pages/app_device_monitor/wander_detection_logic.h"

namespace pages {

class AppDeviceMonitorLogic final : public core::SuperPutController<AppDeviceMonitorState> {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppDeviceMonitorLogic";

  // The device-management controller must be registered already.
  AppDeviceMonitorLogic();
  ~AppDeviceMonitorLogic() override;

  void onInit() override;
  void onClose() override;

  // The load for the current selection; nothing without a selected device.
  void _inteDate();
  // The account's monitor and AI switches into the row flags (absent keys stay shown).
  void getApDeviceFunctionHideOrShow();

  // How many loads started; the parts check theirs against it.
  uint64_t loadNumber() const { return load_; }
  // The load is the latest and its device still the one selected.
  bool isCurrentLoad(uint64_t number, const std::shared_ptr<model::DeviceModel>& device) const;
  // The motion plans of the selected device were read by the current load: only then
  // may a row send plan words back (the model's list is that camera's own).
  bool plansReadNow(const std::shared_ptr<model::DeviceModel>& device) const;

  DetectionTimeLogic& detectionTime() { return *detectionTime_; }
  SensitivityLogic& sensitivity() { return *sensitivity_; }
  AlarmLightLogic& alarmLights() { return *alarmLights_; }
  MotionTypeLogic& motionType() { return *motionType_; }
  VideoTimeLogic& videoTime() { return *videoTime_; }
  CloudSwitchLogic& cloudSwitch() { return *cloudSwitch_; }
  FrequencyLevelLogic& frequencyLevel() { return *frequencyLevel_; }
  FrequencyDetectionLogic& frequencyDetection() { return *frequencyDetection_; }
  MotionIntervalLogic& motionInterval() { return *motionInterval_; }
  WanderDetectionLogic& wanderDetection() { return *wanderDetection_; }
  VehicleDetectionLogic& vehicleDetection() { return *vehicleDetection_; }
  RegionalCellLogic& regionalCell() { return *regionalCell_; }
  CryDetectionLogic& cryDetection() { return *cryDetection_; }
  NoiseDetectionLogic& noiseDetection() { return *noiseDetection_; }
  HumanFollowLogic& humanFollow() { return *humanFollow_; }

  // The detection distance and humanoid judgement pages of the selected device.
  void openDetectionDistance();
  void openHumanoidJudgement();

 private:
  QCoro::Task<void> getCgi(std::shared_ptr<model::DeviceModel> device, uint64_t number);
  QCoro::Task<void> readAlarmSettings(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<void> readCloudService(std::shared_ptr<model::DeviceModel> device, uint64_t number);
  QCoro::Task<void> getApDeviceStatus(std::shared_ptr<model::DeviceModel> device, uint64_t number);
  QCoro::Task<void> onGetLowPower(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<void> initColoudData(std::shared_ptr<model::DeviceModel> device, uint64_t number);

  std::unique_ptr<DetectionTimeLogic> detectionTime_;
  std::unique_ptr<SensitivityLogic> sensitivity_;
  std::unique_ptr<AlarmLightLogic> alarmLights_;
  std::unique_ptr<MotionTypeLogic> motionType_;
  std::unique_ptr<VideoTimeLogic> videoTime_;
  std::unique_ptr<CloudSwitchLogic> cloudSwitch_;
  std::unique_ptr<FrequencyLevelLogic> frequencyLevel_;
  std::unique_ptr<FrequencyDetectionLogic> frequencyDetection_;
  std::unique_ptr<MotionIntervalLogic> motionInterval_;
  std::unique_ptr<WanderDetectionLogic> wanderDetection_;
  std::unique_ptr<VehicleDetectionLogic> vehicleDetection_;
  std::unique_ptr<RegionalCellLogic> regionalCell_;
  std::unique_ptr<CryDetectionLogic> cryDetection_;
  std::unique_ptr<NoiseDetectionLogic> noiseDetection_;
  std::unique_ptr<HumanFollowLogic> humanFollow_;
  std::vector<core::Subscription> _deviceModelWorker;
  uint64_t load_ = 0;
  uint64_t plansReadBy_ = 0;  // the load whose plan read succeeded last (loads count from 1)
};

}  // namespace pages
