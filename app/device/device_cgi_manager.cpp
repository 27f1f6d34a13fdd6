#include "device/device_cgi_manager.h"

#include "stores/device_manager.h"

namespace device {

DeviceCgiManager& DeviceCgiManager::getInstance() {
  static DeviceCgiManager manager(stores::DeviceManager::getInstance());
  return manager;
}

DeviceCgiManager::DeviceCgiManager(stores::DeviceManager& store) : store_(&store) {}

std::optional<std::string> DeviceCgiManager::getICType(const std::string& deviceId) {
  return store_->getICType(deviceId);
}

bool DeviceCgiManager::getSupportBK(const std::string& deviceId) {
  return store_->getSupportBK(deviceId).value_or(false);
}

std::optional<std::string> DeviceCgiManager::getSupportLowpower(const std::string& deviceId) {
  return store_->getSupportLowpower(deviceId);
}

std::optional<std::string> DeviceCgiManager::getSupportSimCard(const std::string& deviceId) {
  return store_->getSupportSimCard(deviceId);
}

std::optional<bool> DeviceCgiManager::getSupportBabyCare(const std::string& deviceId) {
  return store_->getSupportBabyCare(deviceId);
}

bool DeviceCgiManager::setSupportMqttBind(const std::string& deviceId) {
  return store_->setSupportMqttBind(deviceId, 1);
}

std::optional<std::string> DeviceCgiManager::getP2PDeviceid(const std::string& deviceId) {
  return store_->value(deviceId, stores::keys::p2pDid);
}

bool DeviceCgiManager::saveP2PDeviceid(const std::string& deviceId, const std::string& json) {
  return store_->setValue(deviceId, stores::keys::p2pDid, json);
}

std::optional<std::string> DeviceCgiManager::getServiceParamCache(const std::string& clientIdPrefix) {
  return store_->value(clientIdPrefix, stores::keys::serviceParam);
}

bool DeviceCgiManager::saveServiceParam(const std::string& clientIdPrefix, const std::string& param) {
  return store_->setValue(clientIdPrefix, stores::keys::serviceParam,
                          param.empty() ? std::nullopt : std::optional<std::string>(param));
}

std::optional<int64_t> DeviceCgiManager::getNvrMaxDev(const std::string& deviceId) {
  return store_->getNvrMaxDev(deviceId);
}

bool DeviceCgiManager::setNvrMaxDev(const std::string& deviceId, std::optional<int64_t> count) {
  return store_->setNvrMaxDev(deviceId, count);
}

int64_t DeviceCgiManager::getNvrChns(const std::string& deviceId) {
  // The catalogue's default (10) stands in for a value never stored.
  return store_->getNvrChns(deviceId).value_or(0);
}

bool DeviceCgiManager::setNvrChns(const std::string& deviceId, int64_t channels) {
  return store_->setNvrChns(deviceId, channels);
}

std::optional<std::string> DeviceCgiManager::getRegionByCode(const std::string& ignored) {
  return store_->getRegionByCode(ignored);
}

std::optional<std::string> DeviceCgiManager::updateDeviceData(const std::string& deviceKey) {
  return store_->preferences().userScopedKey(deviceKey);
}

}  // namespace device
