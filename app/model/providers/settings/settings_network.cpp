// DeviceSettingProvider: wi-Fi and SIM.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_getSIMInfo(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getDevLocalWifiSign(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getWifiEnhancedMode(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getWifiList(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_modifyCurrentSim(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<IDeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_queryCurrentSim(ModelPtr model) {
  (void)model;
  co_return std::nullopt;
}

QCoro::Task<IDeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_queryDoubleSimInfo(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return std::nullopt;
}

QCoro::Task<IDeviceSettingProvider::OptionalBool> DeviceSettingProvider::do_queryDoubleSimSwitch(ModelPtr model) {
  (void)model;
  co_return std::nullopt;
}

QCoro::Task<IDeviceSettingProvider::OptionalBool> DeviceSettingProvider::do_setCurrentWifi(ModelPtr model) {
  (void)model;
  co_return std::nullopt;
}

}  // namespace model
