// DeviceSettingProvider: status and parameter reads.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_getStatus(ModelPtr model, std::optional<bool> isPlaying) {
  (void)model;
  (void)isPlaying;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getParams(ModelPtr model, std::optional<int64_t> timeInterval) {
  (void)model;
  (void)timeInterval;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getStatusOther(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getStatusMH2W(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getFeederParam(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getStatusDP6V(ModelPtr model) {
  (void)model;
  co_return false;
}

}  // namespace model
