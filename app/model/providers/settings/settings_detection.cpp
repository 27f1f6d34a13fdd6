// DeviceSettingProvider: motion and human detection.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_getHumanFraming(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getHumanSensitivityLevel(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getHumanTracking(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getHumanZoom(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setMotionSensitivityLevel(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setHuanoidDetection(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setHumanFraming(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setHumanSensitivityLevel(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setHumanTracking(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setHumanZoom(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setMotionDetectionEnable(ModelPtr model, Json value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_alarmStatus(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getMotionSensitivityLevel(ModelPtr model) {
  (void)model;
  co_return false;
}

}  // namespace model
