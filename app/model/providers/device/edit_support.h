// Small helpers the adding, deleting and access-point parts share: the process-wide
// device store, the signed-in user, a log line for a store write that failed, the
// listed model of an id, trimming, and an outside JSON object as the providers' map.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "logging/kq_log.h"
#include "model/providers/device/device_provider.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"

namespace model::edit_support {

inline stores::DeviceManager& store() { return stores::DeviceManager::getInstance(); }

inline std::shared_ptr<platform::UserInfo> signedInUser() { return platform::UserManager::getInstance().currentUser(); }

// Store writes here are best effort: a failure only reaches the log.
inline void logUnstored(bool stored, const std::string& what, const std::string& deviceId) {
  if (!stored) KQLog::file(what + " of " + deviceId + " not stored", "API");
}

// The listed model of the id (NVR channels are not listed), or null.
inline ModelPtr listedModel(const std::string& deviceId) {
  for (const auto& model : DeviceProvider::deviceList())
    if (model && model->id == deviceId) return model;
  return nullptr;
}

inline std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A JSON object of a reply (a device's or the cloud's, kept in order) as the providers'
// map; none for anything else.
inline std::optional<JsonMap> jsonMapOf(const nlohmann::ordered_json& object) {
  if (!object.is_object()) return std::nullopt;
  JsonMap map;
  for (auto it = object.begin(); it != object.end(); ++it) map.emplace(it.key(), Json::parse(it.value().dump()));
  return map;
}

}  // namespace model::edit_support
