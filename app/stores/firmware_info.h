// The record of the local firmware store: the upgrade offered for one device.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace stores {

struct FirmwareInfo {
  std::optional<std::string> original;  // the version the record was made for, or "app"/"system"
  std::optional<std::string> new_;      // the offered version (JSON key "new")
  std::optional<std::string> url;       // the download host
  std::optional<std::string> fileName;  // the download path
  std::optional<std::string> did;
  std::optional<std::string> level;     // reminder level "1" to "4"
  std::optional<std::string> remarks;
  std::optional<std::string> md5;

  // Texts or null; a number is read as its text, any other kind as null.
  static FirmwareInfo fromJson(const nlohmann::json& json);
  nlohmann::json toJson() const;
  bool operator==(const FirmwareInfo&) const = default;
};

}  // namespace stores
