// A nullable reactive integer that prints every assignment before it is made
// ("🐛 DebugRx.value: 3 → 3", absent as "null"), even when the value does not change.
// Observers are notified as for any reactive value: only on a change.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/rx.h"

namespace model {

class DebugRx : public core::Rx<std::optional<int64_t>> {
 public:
  void set(std::optional<int64_t> value);

  // Where the lines go: the app logger's console level unless replaced (tests).
  static std::function<void(const std::string&)>& printer();
};

}  // namespace model
