// DeviceSettingProvider: camera firmware upgrade and progress.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_getServiceDevVer(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAppVersionOemId(ModelPtr model, std::string a, std::string b) {
  (void)model;
  (void)a;
  (void)b;
  co_return false;
}

void DeviceSettingProvider::do_startUpdateTimer(ModelPtr model) { (void)model; }

QCoro::Task<bool> DeviceSettingProvider::do_updateDeviceVer(ModelPtr model) {
  (void)model;
  co_return false;
}

}  // namespace model
