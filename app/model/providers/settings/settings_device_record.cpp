// DeviceSettingProvider: the device record in the cloud, push, reboot, names and roles.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_checkNewAIServiceSupport(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getActivationTime(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_rebootDevice(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<std::string> DeviceSettingProvider::do_getDeviceRole(ModelPtr model) {
  (void)model;
  co_return std::string();
}

QCoro::Task<bool> DeviceSettingProvider::do_changeDeviceName(ModelPtr model, std::string name) {
  (void)model;
  (void)name;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_updateIpcName(ModelPtr model, int64_t a, Json value) {
  (void)model;
  (void)a;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_updateDeviceInfo(ModelPtr model, std::string item) {
  (void)model;
  (void)item;
  co_return false;
}

}  // namespace model

namespace model {

QCoro::Task<IDeviceSettingProvider::SortList> DeviceSettingProvider::getDeviceSortModelList(std::string userId) {
  (void)userId;
  co_return SortList{};
}

QCoro::Task<bool> DeviceSettingProvider::setDeviceSortModelList(std::string userId, SortList order) {
  (void)userId;
  (void)order;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::updateDevice(std::string a, std::string b, std::string c, std::string d) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::updateDeviceCloud(std::string deviceId) {
  (void)deviceId;
  co_return false;
}

}  // namespace model
