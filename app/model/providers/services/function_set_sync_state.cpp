/*
 * Turns the sync state into JSON and back, so that it can be kept as text. Reading is lenient:
 * absent or unreadable text gives an empty state, and an entry of the wrong type is dropped
 * without affecting its neighbours. Writing emits the three keys even when there is nothing to put
 * in them.
 */
#include "model/providers/services/ai_function_set_sync.h"
#include "model/providers/services/config_json.h"

namespace model::services {

_FunctionSetSyncState _FunctionSetSyncState::fromText(const std::optional<std::string>& text) {
  _FunctionSetSyncState state;
  const std::optional<nlohmann::ordered_json> json = config_json::parseStoredObject(text);
  if (!json) return state;
  if (const auto limit = config_json::integerOf(*json, "rateLimitedUntil")) state.rateLimitedUntil = limit;
  // From {"A":"1.0","B":2} only A is kept, because B's version is not a string.
  if (const auto* devices = config_json::member(*json, "devices"); devices && devices->is_object())
    for (const auto& [id, version] : devices->items())
      if (version.is_string()) state.firmwareVersions[id] = version.get<std::string>();
  if (const auto* sets = config_json::member(*json, "functionSets"); sets && sets->is_object())
    for (const auto& [id, set] : sets->items())
      if (set.is_object()) state.functionSetDevices[id] = set;
  return state;
}

nlohmann::ordered_json _FunctionSetSyncState::toJson() const {
  // A null limit stays in the output when no rate limit is set.
  nlohmann::ordered_json json{{"rateLimitedUntil", nullptr},
                              {"devices", nlohmann::ordered_json::object()},
                              {"functionSets", nlohmann::ordered_json::object()}};
  if (rateLimitedUntil) json["rateLimitedUntil"] = *rateLimitedUntil;
  for (const auto& [id, version] : firmwareVersions) json["devices"][id] = version;
  for (const auto& [id, set] : functionSetDevices) json["functionSets"][id] = set;
  return json;
}

}  // namespace model::services
