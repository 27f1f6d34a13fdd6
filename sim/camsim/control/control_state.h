// The device values the control families keep and read back, so that a set is what
// the next read reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device.h"
#include "trans_cmd_registry.h"

namespace camsim::control {

// The stored value of `name` (params first, then status), or `fallback`.
std::string stored(const Device& device, const std::string& name, const std::string& fallback);
// A decimal whole number (optional "-").
std::optional<int64_t> wholeNumber(const std::string& text);
// The request's `name` as a whole number within [low, high]; none otherwise.
std::optional<int64_t> numberParam(const Request& request, const std::string& name, int64_t low, int64_t high);
// Appends name=stored-or-fallback to the answer.
void report(const Device& device, TransCmdAnswer& answer, const std::string& name, const std::string& fallback);

}  // namespace camsim::control
