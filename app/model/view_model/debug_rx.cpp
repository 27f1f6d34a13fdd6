/*
 * Prints each assignment through a replaceable function, then hands the value to the reactive base
 * class.
 */
#include "model/view_model/debug_rx.h"

#include "logging/kq_log.h"

namespace model {

namespace {

std::string text(const std::optional<int64_t>& value) { return value ? std::to_string(*value) : "null"; }

}  // namespace

std::function<void(const std::string&)>& DebugRx::printer() {
  static std::function<void(const std::string&)> print = [](const std::string& line) { KQLog::debug(line); };
  return print;
}

// The line is built before the base call, while value() still gives the old number; an empty
// printer prints nothing.
void DebugRx::set(std::optional<int64_t> value) {
  if (const auto& print = printer()) print("🐛 DebugRx.value: " + text(this->value()) + " → " + text(value));
  core::Rx<std::optional<int64_t>>::set(value);
}

}  // namespace model
