// DeviceSettingProvider: the sleep state and the remote power-off countdown.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_getDevSleepInfo(ModelPtr model) {
  (void)model;
  co_return false;
}

}  // namespace model

namespace model {

void DeviceSettingProvider::startOrStopRemoteClosingCount(const ModelPtr& model, bool start) {
  (void)model;
  (void)start;
}

void DeviceSettingProvider::updateP2PRemoteCloseFlag(const ModelPtr& model) { (void)model; }

}  // namespace model
