// DeviceSettingProvider: power and working modes of battery cameras and the detection intervals.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_controlWorkMode(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getAOVModeDuration(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getCheckInterval(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getCheckIntervalV3(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getContinuePowerSwitch(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getLowPowerMode(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getOutPlanMode(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getOutPlanWakeInterval(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getSmartElectricitySleep(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getSupportMode(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAOVModeDuration(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setCheckIntervalV3(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setOutPlanWakeInterval(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setSleepCheckIntervalV2(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_controlLowPowerMode(ModelPtr model, int64_t aov) {
  (void)model;
  (void)aov;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setSmartElectricitySleep(ModelPtr model, int64_t value, int64_t electricityThreshold) {
  (void)model;
  (void)value;
  (void)electricityThreshold;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setSleepCheckInterval(ModelPtr model, int64_t a, int64_t b) {
  (void)model;
  (void)a;
  (void)b;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setLingerCheck(ModelPtr model, int64_t a, Json value) {
  (void)model;
  (void)a;
  (void)value;
  co_return false;
}

}  // namespace model
