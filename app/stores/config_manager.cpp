/*
 * Each accessor picks a row from the key catalogue and hands it, with the user, device or account
 * it belongs to, to the Preferences object the manager points at. No value is cached here, so
 * getters ask the store on every call and setters pass back the store's own verdict. Counters turn
 * an absent value into a number, while text getters leave it as none for the caller to judge. The
 * only operation that combines several writes is the bulk revision setter, which opens a batch
 * around its loop.
 */
#include "stores/config_manager.h"

#include <nlohmann/json.hpp>

#include "core/json_util.h"

namespace stores {

// Built on the first call from the constructor's default argument, so this instance works on the
// shared Preferences.
ConfigManager& ConfigManager::getInstance() {
  static ConfigManager manager;
  return manager;
}

// Keeps only a pointer and does not own the store, so the Preferences passed in must outlive the
// manager.
ConfigManager::ConfigManager(Preferences& preferences) : preferences_(&preferences) {}

// Starts from the struct's defaults and overrides field by field, so a record holding only
// isThumbail = true still yields isOpenedPrivacy = false. Text that does not parse, or parses to
// something other than an object, leaves both defaults in place.
AppConfig ConfigManager::currentConfig() {
  AppConfig config;
  const auto stored = preferences_->get(keys::appConfig);
  const auto json = stored ? core::json::parse(*stored) : std::nullopt;
  if (json && json->is_object()) {
    config.isOpenedPrivacy = core::json::valueOr<bool>(*json, "isOpenedPrivacy", config.isOpenedPrivacy);
    config.isThumbail = core::json::valueOr<bool>(*json, "isThumbail", config.isThumbail);
  }
  return config;
}

// Writes the whole record, not a difference. To change one flag, start from currentConfig(),
// otherwise the other flag is overwritten with whatever the passed struct holds.
bool ConfigManager::saveConfig(const AppConfig& config) {
  const nlohmann::json json = {{"isOpenedPrivacy", config.isOpenedPrivacy}, {"isThumbail", config.isThumbail}};
  return preferences_->set(keys::appConfig, core::json::dump(json));
}

// The parameters come name first, but the key is built user first, so the two are swapped in the
// call. A counter that was never stored reads as 1, the same as one stored as 1.
int64_t ConfigManager::getMqttRevApiVersionByName(std::string_view name, std::string_view uid) {
  return preferences_->get(keys::mqttRevApiVersion, uid, name).value_or(1);
}

bool ConfigManager::setMqttRevApiVersionByName(std::string_view name, std::string_view uid, int64_t version) {
  return preferences_->set(keys::mqttRevApiVersion, uid, name, version);
}

bool ConfigManager::setMqttRevApiVersions(std::span<const char* const> names, std::string_view uid, int64_t version) {
  Preferences::Batch batch(*preferences_);
  bool accepted = true;
  // The setter stands left of && so that it runs for every name. With the operands reversed, the
  // first refusal would skip all the names after it.
  for (const char* name : names) accepted = setMqttRevApiVersionByName(name, uid, version) && accepted;
  // The commit comes first for the same reason: it runs even when a name was refused, and the
  // result is still false then.
  return batch.commit() && accepted;
}

bool ConfigManager::saveMqttOriganControlstart(std::string_view name, std::string_view uid, int64_t value) {
  return preferences_->set(keys::mqttOriganControl, uid, name, value);
}

std::optional<std::string> ConfigManager::getMqttDeviceList(std::string_view uid) {
  return preferences_->get(keys::mqttDeviceList, uid);
}

bool ConfigManager::setMqttDeviceList(std::string_view uid, const std::optional<std::string>& list) {
  return preferences_->set(keys::mqttDeviceList, uid, list);
}

std::optional<std::string> ConfigManager::getYunYingDeviceConfigData(std::string_view did) {
  return preferences_->get(keys::yunYingDeviceConfig, did);
}

bool ConfigManager::setYunYingDeviceConfigData(std::string_view did, const std::optional<std::string>& data) {
  return preferences_->set(keys::yunYingDeviceConfig, did, data);
}

std::optional<std::string> ConfigManager::getP2PDeviceid(std::string_view did) {
  return preferences_->get(keys::p2pDid, did);
}

bool ConfigManager::saveP2PDeviceid(std::string_view did, const std::optional<std::string>& record) {
  return preferences_->set(keys::p2pDid, did, record);
}

// An account with no stored count and one with a stored 0 look the same to the caller.
int64_t ConfigManager::getUserAccountCount(std::string_view account) {
  return preferences_->get(keys::userAccountCount, account).value_or(0);
}

bool ConfigManager::setUserAccountCount(std::string_view account, int64_t count) {
  return preferences_->set(keys::userAccountCount, account, count);
}

int64_t ConfigManager::getUserLoginTime(std::string_view account) {
  return preferences_->get(keys::userLoginTime, account).value_or(0);
}

bool ConfigManager::setUserLoginTime(std::string_view account, int64_t day) {
  return preferences_->set(keys::userLoginTime, account, day);
}

bool ConfigManager::setNtpRequestTime() { return preferences_->remove(keys::ntpRequestTime); }

}  // namespace stores
