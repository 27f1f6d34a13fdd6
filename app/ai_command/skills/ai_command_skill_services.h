// What every skill asks first: the signed-in user and the controllers registered with
// the service locator (none while the page that owns them is not up); a request's
// 64-bit number narrowed for a page call without wrapping; a page's data laid over a reply's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "ai_command/ai_command_request.h"
#include "core/service_locator.h"
#include "platform/user_manager.h"

namespace ai_command {

template <typename T>
T* registeredService() {
  auto& locator = core::Locator::global();
  return locator.isRegistered<T>() ? locator.tryFind<T>() : nullptr;
}

inline std::optional<int> clampedToInt(std::optional<int64_t> value) {
  if (!value) return std::nullopt;
  return int(std::clamp<int64_t>(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// `data` with every entry of `more` (an object) set over it, in `more`'s order.
inline OrderedJson withEntries(OrderedJson data, const OrderedJson& more) {
  if (more.is_object()) {
    for (const auto& [key, value] : more.items()) data[key] = value;
  }
  return data;
}

inline bool userSignedIn() { return platform::UserManager::getInstance().currentUser() != nullptr; }

}  // namespace ai_command
