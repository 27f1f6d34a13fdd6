// The permissions of a shared device as the cloud keeps them per device and user, with
// the share's expiry. A device without a share record keeps the default instance: all
// seven rights, no expiry. A record whose "permissions" value is present but cannot be
// read grants none of them.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace model {

using Moment = std::chrono::sys_time<std::chrono::microseconds>;

// An ISO 8601 date and time: a date, optionally "T" or a blank and a time (minutes,
// optional seconds and fraction), optionally "Z" or a UTC offset; without a zone it is
// local time. None for anything else.
std::optional<Moment> parseIsoMoment(const std::string& text);

struct DeviceSharePermissionModel {
  bool videoView = true;
  bool videoControl = true;
  bool messageAlarm = true;
  bool messageCloudPlayback = true;
  bool messageLocalPlayback = true;
  bool manageDeviceSettings = true;
  bool manageCloudPlayback = true;
  std::optional<std::string> expirationType;
  std::optional<std::string> expiresAt;

  // The share record (an object of text keys). "permissions" is an object or a text
  // holding one; missing or null keeps every right; any other value (another kind, text
  // that is not JSON or not an object) grants none. Inside a readable object a present
  // key grants its right only when it is the boolean true; an absent key grants it.
  // "expirationType" and "expiresAt" take their value's text form. A record that is no
  // object gives none.
  static std::optional<DeviceSharePermissionModel> fromJson(const nlohmann::json& record);

  // Trimmed and lower-cased / trimmed (an empty expiry is none).
  std::optional<std::string> normalizedExpirationType() const;
  std::optional<std::string> normalizedExpiresAt() const;
  bool isLimited() const;
  // For a limited share, the parsed expiry; none otherwise or when it does not parse.
  std::optional<Moment> expirationTime() const;
  // A limited share whose expiry is missing, blank or unreadable.
  bool hasInvalidExpiration() const;
  // A limited share ends at its expiry (inclusive); one with an invalid expiry counts
  // as expired at every moment.
  bool isExpiredAt(Moment moment) const;

  bool operator==(const DeviceSharePermissionModel&) const = default;
};

}  // namespace model
