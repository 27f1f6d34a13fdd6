// DeviceSettingProvider: aI detection.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_getAIAllDetectionSwitchStatus(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIAreaDetectionAlarmLight(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIAreaDetectionAlarmSound(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIAreaDetectionAlarmSoundVolume(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIAreaDetectionDetectType(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIAreaDetectionEnable(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIHumanDetectionAlarmLight(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIHumanDetectionAlarmSound(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIHumanDetectionAlarmSoundVolume(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIHumanDetectionEnable(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIHumanDetectionFrame(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIHumanDetectionSensitivity(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIHumanDetectionTrack(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIPackageDetectionEnable(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIPackageDetectionSensitivity(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIPetDetectionEnable(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIPetDetectionSensitivity(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIVehicleDetectionEnable(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIVehicleDetectionSensitivity(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIAreaDetectionArea(ModelPtr model, std::string area) {
  (void)model;
  (void)area;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIPackageDetectionArea(ModelPtr model, std::string area) {
  (void)model;
  (void)area;
  co_return false;
}

QCoro::Task<IDeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_getAIAreaDetectionParams(ModelPtr model) {
  (void)model;
  co_return std::nullopt;
}

QCoro::Task<IDeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_getAIHumanDetectionParams(ModelPtr model) {
  (void)model;
  co_return std::nullopt;
}

QCoro::Task<IDeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_getAIPackageDetectionParams(ModelPtr model) {
  (void)model;
  co_return std::nullopt;
}

QCoro::Task<IDeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_getAIPetDetectionParams(ModelPtr model) {
  (void)model;
  co_return std::nullopt;
}

QCoro::Task<IDeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_getAIVehicleDetectionParams(ModelPtr model) {
  (void)model;
  co_return std::nullopt;
}

}  // namespace model
