// The small records the per-device model holds in reactive fields: a Wi-Fi list
// entry, the newest firmware the cloud offers, an NVR channel entry and an NVR disk,
// with the readers of the NVR's channel-list and storage replies.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace model {

// One network of a device's Wi-Fi list; the last entry of a scanned list has ssid
// "other" and nothing else. `pwd` is what the user typed for the network: it is held
// in memory only and never appears in a text form or a log line.
struct WifiMode {
  std::optional<std::string> ssid;
  std::optional<std::string> mac;
  std::optional<std::string> security;
  std::optional<std::string> dbm0;
  std::optional<std::string> dbm1;
  std::optional<std::string> mode;
  std::optional<std::string> channel;
  std::optional<std::string> pwd;

  bool operator==(const WifiMode&) const = default;
  // For log lines: every field but the password, which shows as "***" when set.
  std::string toString() const;
};

// The newest firmware the cloud offers ("download_server", "download_file", "MD5", "name").
struct DeviceverServiceinfo {
  std::optional<std::string> server;
  std::optional<std::string> file;
  std::optional<std::string> md5;
  std::optional<std::string> version;

  bool operator==(const DeviceverServiceinfo&) const = default;
};

// One channel entry of an NVR's channel list reply.
struct NvrListInfoModel {
  std::string ip;
  std::string vuid;
  std::string name;
  int64_t sensornum = 0;
  int64_t protocol = 0;

  bool operator==(const NvrListInfoModel&) const = default;
  // "ip", "vuid", "name" texts; "sensornum", "protocol" and "addstate" (not kept)
  // integers. A missing or mistyped key fails the read (none, with the reason).
  static std::optional<NvrListInfoModel> fromJson(const nlohmann::json& entry, std::string* error = nullptr);
};

// One disk of an NVR's storage reply.
struct NvrStorageInfoModel {
  int64_t diskSpace = 0;
  int64_t remainSpace = 0;
  int64_t diskStatus = 2;

  bool operator==(const NvrStorageInfoModel&) const = default;
  // "devName" text (not kept); "diskSpace", "remainSpace", "diskStatus" integers.
  static std::optional<NvrStorageInfoModel> fromJson(const nlohmann::json& entry, std::string* error = nullptr);
};

}  // namespace model
