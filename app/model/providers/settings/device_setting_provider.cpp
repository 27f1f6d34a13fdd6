// DeviceSettingProvider: construction and the shared routines (reply map, BK type,
// access-point check, day comparison).
#include "model/providers/settings/device_setting_provider.h"

#include "model/providers/settings/setting_call.h"

namespace model {

DeviceSettingProvider::DeviceSettingProvider() = default;
DeviceSettingProvider::~DeviceSettingProvider() = default;

std::map<std::string, std::string> DeviceSettingProvider::getMap(const std::string& reply) {
  (void)reply;
  return {};
}

bool DeviceSettingProvider::_isBKType(const DeviceModel& model) { return model.isBK.value() || model.isRJ.value(); }

QCoro::Task<bool> DeviceSettingProvider::do_isApDevice(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::dateCompare(std::string a, std::string b) {
  (void)a;
  (void)b;
  co_return false;
}

}  // namespace model
