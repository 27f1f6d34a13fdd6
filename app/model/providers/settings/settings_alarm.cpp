// DeviceSettingProvider: alarm outputs and areas.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_alarmLever(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_ControlAlarmPush(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_ControlAlarmVideoType(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_controlRedBlueLightMode(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_controlSirenMode(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getDetectionRange(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getRedBlueLightMode(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getSirenMode(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setDetectionRange(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<IntList> DeviceSettingProvider::do_getAlarmCustomeZone(ModelPtr model, int64_t a, int64_t b) {
  (void)model;
  (void)a;
  (void)b;
  co_return IntList();
}

QCoro::Task<bool> DeviceSettingProvider::do_setAlarmCustomeZone(ModelPtr model, IntList zone, int64_t a, int64_t b) {
  (void)model;
  (void)zone;
  (void)a;
  (void)b;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_controlPrivacyPosStatus(ModelPtr model, Json value) {
  (void)model;
  (void)value;
  co_return false;
}

}  // namespace model
