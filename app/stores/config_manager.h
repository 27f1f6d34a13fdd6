// The configuration store: the app configuration record, the last device list pushed
// per user, per-user server-delivered configuration texts and flags, revision
// counters, the per-device P2P address record and operations config, and the login
// attempt counters. Keys and types are rows of preference_keys.def and
// device_value_keys.def; per-user keys are the user id (decimal text) + suffix.
// Synchronous like DeviceManager; a setter given none removes its key, and a
// per-user setter stores nothing for an empty or invalid user id.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "stores/key_catalog.h"
#include "stores/preferences.h"

namespace stores {

// The stored app configuration ("app_config", a JSON object).
struct AppConfig {
  bool isOpenedPrivacy = false;  // the privacy terms were agreed
  bool isThumbail = false;       // device list as large thumbnails
};

class ConfigManager {
 public:
  static ConfigManager& getInstance();
  explicit ConfigManager(Preferences& preferences = Preferences::instance());

  // The stored record; its defaults when none is stored or it does not decode.
  AppConfig currentConfig();
  [[nodiscard]] bool saveConfig(const AppConfig& config);

  // The per-user accessors of the table.
#define STORES_USER_GETTER(name, id)                                                              \
  std::optional<typename std::remove_cvref_t<decltype(keys::id)>::type> name(std::string_view uid) { \
    return preferences_->get(keys::id, uid);                                                      \
  }
#define STORES_USER_SETTER(name, id)                                                               \
  [[nodiscard]] bool name(std::string_view uid, const std::optional<typename std::remove_cvref_t<decltype(keys::id)>::type>& v) { \
    return preferences_->set(keys::id, uid, v);                                                    \
  }
#include "stores/preference_keys.def"

  [[nodiscard]] bool deleteNewCloudSwitch(std::string_view uid) { return setNewCloudSwitch(uid, std::nullopt); }
  [[nodiscard]] bool setAdExperimentsEvaluateDataNew(std::string_view uid) { return preferences_->remove(keys::adExperimentsEvaluateNew, uid); }
  [[nodiscard]] bool setAdGeneralControl(std::string_view uid) { return preferences_->remove(keys::adGeneralControl, uid); }

  // Revision counters of the push channel: uid + "_" + name, 1 when absent.
  int64_t getMqttRevApiVersionByName(std::string_view name, std::string_view uid);
  [[nodiscard]] bool setMqttRevApiVersionByName(std::string_view name, std::string_view uid, int64_t version);
  // Sets every named counter in one disk write; false when any was refused or the write failed.
  [[nodiscard]] bool setMqttRevApiVersions(std::span<const char* const> names, std::string_view uid, int64_t version);
  [[nodiscard]] bool saveMqttOriganControlstart(std::string_view name, std::string_view uid, int64_t value);

  // The JSON text of the last device list pushed for the user ("mqttDeviceListFlag_").
  std::optional<std::string> getMqttDeviceList(std::string_view uid);
  [[nodiscard]] bool setMqttDeviceList(std::string_view uid, const std::optional<std::string>& list);

  // Per device.
  std::optional<std::string> getYunYingDeviceConfigData(std::string_view did);
  [[nodiscard]] bool setYunYingDeviceConfigData(std::string_view did, const std::optional<std::string>& data);
  std::optional<std::string> getP2PDeviceid(std::string_view did);
  bool saveP2PDeviceid(std::string_view did, const std::optional<std::string>& record);

  // Wrong-password count ("id:" + account) and lock day ("time:" + account), 0 when absent.
  int64_t getUserAccountCount(std::string_view account);
  [[nodiscard]] bool setUserAccountCount(std::string_view account, int64_t count);
  int64_t getUserLoginTime(std::string_view account);
  [[nodiscard]] bool setUserLoginTime(std::string_view account, int64_t day);

  // Removes "ntp_request_time".
  [[nodiscard]] bool setNtpRequestTime();

 private:
  Preferences* preferences_;
};

}  // namespace stores
