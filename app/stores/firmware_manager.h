// The firmware store: the upgrade record offered per device ("firmware_" + id, JSON
// of FirmwareInfo), the flag that the cloud was asked ("server_firmware_" + id) and
// the app-version note flag ("AppVerOem_" + id).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

#include "stores/firmware_info.h"
#include "stores/preferences.h"

namespace stores {

class FirmwareManager {
 public:
  static FirmwareManager& getInstance();
  explicit FirmwareManager(Preferences& preferences = Preferences::instance());

  // None when absent or the stored text is not a JSON object.
  std::optional<FirmwareInfo> getFirmwareInfo(std::string_view did);
  // A map with "original", "new", "url", "fileName", "did", "level", "md5", "remarks";
  // stored under "firmware_" + its "did". False without a valid "did".
  [[nodiscard]] bool saveFirmwareInfo(const nlohmann::json& map);
  // One element of a pushed "ota" list ("channel" "app" or "system", "did", "version",
  // "url", "level", "remarks"), stored as the device's record: "original" the
  // channel, "new" the version, the address split into host ("url") and path
  // ("fileName") at its first "/" after an "https://" or "http://" is dropped.
  [[nodiscard]] bool saveNewMQTTFirmwareInfo(const nlohmann::json& element);
  [[nodiscard]] bool removeFirmwareInfo(std::string_view did);

  std::optional<bool> getCheckServerFirmwareInfo(std::string_view did);
  [[nodiscard]] bool setCheckServerFirmwareInfo(std::string_view did);  // stores true
  [[nodiscard]] bool deleteCheckServerFirmwareInfo(std::string_view did);

  std::optional<bool> getAppVersionOemId(std::string_view did);
  [[nodiscard]] bool saveAppVersionOemId(std::string_view did, std::optional<bool> flag);

 private:
  [[nodiscard]] bool store(const FirmwareInfo& info);

  Preferences* preferences_;
};

}  // namespace stores
