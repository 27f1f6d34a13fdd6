#include "device/device_cgi_manager.h"

#include "platform/user_manager.h"

namespace device {
namespace {

constexpr const char* kICType = "_ICType";
constexpr const char* kBK = "_BK";
constexpr const char* kSupportLowpower = "_supportLowpower";
constexpr const char* kSupportSimCard = "_supportSimCard";
constexpr const char* kSupportBabyCare = "_support_baby_care";
constexpr const char* kSupportMqttBind = "_support_mqtt_add_bind2";
constexpr const char* kP2PDid = "_p2p_did";
constexpr const char* kNvrMaxDev = "_nvr_maxdev";
constexpr const char* kNvrChannels = "_nvr_chanels";
constexpr const char* kServiceParam = "_service_param";
constexpr const char* kRegionKey = "userid_region";
constexpr int64_t kDefaultNvrChannels = 10;

template <typename T>
std::optional<T> typed(const std::optional<core::KvValue>& value) {
  if (!value) return std::nullopt;
  if (const T* held = std::get_if<T>(&*value)) return *held;
  return std::nullopt;
}

std::optional<int64_t> signedInUserId() {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) return std::nullopt;
  return user->id;
}

}  // namespace

DeviceCgiManager& DeviceCgiManager::getInstance() {
  static DeviceCgiManager manager;
  return manager;
}

DeviceCgiManager::DeviceCgiManager() : _currentUser(&signedInUserId) {}

void DeviceCgiManager::attach(std::shared_ptr<DevicePreferences> preferences) { _preferences = std::move(preferences); }

void DeviceCgiManager::setCurrentUserSource(std::function<std::optional<int64_t>()> source) {
  _currentUser = source ? std::move(source) : std::function<std::optional<int64_t>()>(&signedInUserId);
}

std::optional<std::string> DeviceCgiManager::text(const std::string& key) const {
  return _preferences ? typed<std::string>(_preferences->get(key)) : std::nullopt;
}

std::optional<std::string> DeviceCgiManager::getICType(const std::string& deviceId) const {
  return text(deviceId + kICType);
}

bool DeviceCgiManager::getSupportBK(const std::string& deviceId) const {
  return _preferences && typed<bool>(_preferences->get(deviceId + kBK)).value_or(false);
}

std::optional<std::string> DeviceCgiManager::updateDeviceData(const std::string& deviceKey) {
  if (!_preferences) return std::nullopt;
  const auto user = _currentUser();
  if (!user) return std::nullopt;
  const std::string scoped = std::to_string(*user) + "_" + deviceKey;
  const bool hasScoped = _preferences->contains(scoped);
  const bool hasPlain = _preferences->contains(deviceKey);
  if (hasScoped) {
    if (hasPlain) _preferences->remove(deviceKey);
    return scoped;
  }
  if (!hasPlain) return deviceKey;
  const auto value = _preferences->get(deviceKey);
  if (!value || !_preferences->set(scoped, *value)) return deviceKey;
  _preferences->remove(deviceKey);
  return scoped;
}

std::optional<std::string> DeviceCgiManager::userScopedText(const std::string& deviceKey) {
  const auto key = updateDeviceData(deviceKey);
  return key ? text(*key) : std::nullopt;
}

std::optional<std::string> DeviceCgiManager::getSupportLowpower(const std::string& deviceId) {
  return userScopedText(deviceId + kSupportLowpower);
}

std::optional<std::string> DeviceCgiManager::getSupportSimCard(const std::string& deviceId) {
  return userScopedText(deviceId + kSupportSimCard);
}

std::optional<bool> DeviceCgiManager::getSupportBabyCare(const std::string& deviceId) const {
  return _preferences ? typed<bool>(_preferences->get(deviceId + kSupportBabyCare)) : std::nullopt;
}

bool DeviceCgiManager::setSupportMqttBind(const std::string& deviceId) {
  return _preferences && _preferences->set(deviceId + kSupportMqttBind, int64_t{1});
}

std::optional<std::string> DeviceCgiManager::getP2PDeviceid(const std::string& deviceId) const {
  return text(deviceId + kP2PDid);
}

bool DeviceCgiManager::saveP2PDeviceid(const std::string& deviceId, const std::string& json) {
  return _preferences && _preferences->set(deviceId + kP2PDid, json);
}

std::optional<std::string> DeviceCgiManager::getServiceParamCache(const std::string& clientIdPrefix) const {
  return text(clientIdPrefix + kServiceParam);
}

bool DeviceCgiManager::saveServiceParam(const std::string& clientIdPrefix, const std::string& param) {
  if (!_preferences) return false;
  const std::string key = clientIdPrefix + kServiceParam;
  return param.empty() ? _preferences->remove(key) : _preferences->set(key, param);
}

std::optional<int64_t> DeviceCgiManager::getNvrMaxDev(const std::string& deviceId) const {
  return _preferences ? typed<int64_t>(_preferences->get(deviceId + kNvrMaxDev)) : std::nullopt;
}

bool DeviceCgiManager::setNvrMaxDev(const std::string& deviceId, std::optional<int64_t> count) {
  if (!_preferences) return false;
  const std::string key = deviceId + kNvrMaxDev;
  return count ? _preferences->set(key, *count) : _preferences->remove(key);
}

int64_t DeviceCgiManager::getNvrChns(const std::string& deviceId) const {
  if (!_preferences) return kDefaultNvrChannels;
  return typed<int64_t>(_preferences->get(deviceId + kNvrChannels)).value_or(kDefaultNvrChannels);
}

bool DeviceCgiManager::setNvrChns(const std::string& deviceId, int64_t channels) {
  return _preferences && _preferences->set(deviceId + kNvrChannels, channels);
}

std::optional<std::string> DeviceCgiManager::getRegionByCode(const std::string&) const { return text(kRegionKey); }

}  // namespace device
