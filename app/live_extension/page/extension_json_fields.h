// The fields of the main window's messages as the window's page reads them: a value of
// the wrong kind counts as missing.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "core/json_util.h"
#include "live_extension/link/live_extension_framing.h"

namespace live_extension {

inline std::optional<int64_t> intAt(const Json& object, const char* key) {
  const Json* value = core::json::member(object, key);
  return value ? core::json::exactInt(*value) : std::nullopt;
}

inline bool isTrue(const Json& object, const char* key) {
  const Json* value = core::json::member(object, key);
  return value && value->is_boolean() && value->get<bool>();
}

inline QString textAt(const Json& object, const char* key) {
  const Json* value = core::json::member(object, key);
  return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

}  // namespace live_extension
