// DeviceSettingProvider: nVR and NVR channel firmware upgrade.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_getDevInfoByNvr(ModelPtr model) {
  (void)model;
  co_return false;
}

}  // namespace model
