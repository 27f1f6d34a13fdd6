/*
 * Looks up kept device values and checks numbers from requests, so that handlers share one lookup
 * order and one number format.
 */
#include "control_state.h"

#include <charconv>

namespace camsim::control {

std::string stored(const Device& device, const std::string& name, const std::string& fallback) {
  for (const auto& [key, value] : device.paramValues())
    if (key == name) return value;
  for (const auto& [key, value] : device.statusValues())
    if (key == name) return value;
  return fallback;
}

// from_chars skips no spaces and takes no "+", and the end check refuses leftovers: "-5" is read,
// while "+5", " 5" and "5x" give none, as does a number beyond int64_t.
std::optional<int64_t> wholeNumber(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<int64_t> numberParam(const Request& request, const std::string& name, int64_t low, int64_t high) {
  if (!request.has(name)) return std::nullopt;
  const auto value = wholeNumber(request.param(name));
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

void report(const Device& device, TransCmdAnswer& answer, const std::string& name, const std::string& fallback) {
  answer.values.emplace_back(name, stored(device, name, fallback));
}

}  // namespace camsim::control
