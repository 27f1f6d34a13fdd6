// DeviceSettingProvider: legacy AI and other detections.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_getCryDetectData(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getDHTEnable(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getNoiseDetectData(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getVehicleDetectionParams(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setVehicleDetectionIsEnable(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setVehicleDetectionIsFrameOid(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_controlFireSmoke(ModelPtr model, Json value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAiBirdDetect(ModelPtr model, Json value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_controlCryDetectData(ModelPtr model, std::shared_ptr<SettingsItemModel> settings) {
  (void)model;
  (void)settings;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_controlNoiseDetectData(ModelPtr model, std::shared_ptr<SettingsItemModel> settings) {
  (void)model;
  (void)settings;
  co_return false;
}

QCoro::Task<JsonMap> DeviceSettingProvider::do_getAiDetectData(ModelPtr model, Json value) {
  (void)model;
  (void)value;
  co_return JsonMap();
}

QCoro::Task<bool> DeviceSettingProvider::do_setAiDetectData(ModelPtr model, Json value, std::string text) {
  (void)model;
  (void)value;
  (void)text;
  co_return false;
}

}  // namespace model
