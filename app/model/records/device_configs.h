// Per-device configuration records: the server-delivered operations configuration,
// one push configuration entry, and the alarm-sound state of the monitor page.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/rx.h"

namespace model {

// Sixteen keys, each an integer; "deviceConfig" above 0 puts the configuration in force.
#define MODEL_OPERATION_CONFIG_KEYS(X)                                                                   \
  X(deviceConfig, 0) X(cellBanner, 0) X(bottomBanner, 0) X(alarmPictureShow, -1) X(alarmVideoSeconds, -1) \
  X(alarmVideoSpeed, 12) X(cloudVideoSeconds, -1) X(cloudVideoSpeed, 12) X(cloudFreeDaysOutside, -2)     \
  X(cloudFreeDaysInside, -2) X(cloudMessageTips, 0) X(tfListShow, 1) X(tfBanner, 0) X(tfVideoSpeed, 12)  \
  X(logPopUp, 0) X(localPlaybackActGuide, 0)

class DeviceOperationConfig {
 public:
#define MODEL_FIELD(name, fallback) int64_t name = fallback;
  MODEL_OPERATION_CONFIG_KEYS(MODEL_FIELD)
#undef MODEL_FIELD

  // A missing or null key takes its default; none when a value is not an integer.
  static std::optional<DeviceOperationConfig> fromJson(const nlohmann::json& json, std::string* error = nullptr);
  // All sixteen keys in their order.
  nlohmann::ordered_json toJson() const;
  bool operator==(const DeviceOperationConfig&) const = default;
};

class PushConfigModel {
 public:
  std::optional<std::string> key;
  std::optional<std::string> app_beep;
  std::optional<std::string> channelId;
  std::optional<bool> wechat;
  std::optional<bool> app;
  std::optional<bool> email;
  std::optional<bool> voice;
  std::optional<bool> sms;
  std::optional<std::string> plname;

  // Texts and booleans as typed, null as none; none when a value has another type.
  static std::optional<PushConfigModel> fromJson(const nlohmann::json& json, std::string* error = nullptr);
  // "key" always (null for none); "app_beep", "channelId", "wechat" when present; "app"
  // always (true for none); "email", "voice", "sms", "plname" when present.
  nlohmann::ordered_json toJson() const;
  bool operator==(const PushConfigModel&) const = default;
};

class SoundConfigModel {
 public:
  explicit SoundConfigModel(std::string id) : id(std::move(id)) {}
  std::string id;
  core::Rx<std::optional<std::string>> deviceSoundName;  // the current alarm sound's file name
};

}  // namespace model
