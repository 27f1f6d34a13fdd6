/*
 * Turns the raw bytes of a cache index into a JSON object and decides which entries have expired,
 * working in memory only. Unusable bytes become an empty object, so later steps need no error
 * path. The expiry decision reads each entry's time strictly and then weighs it against the live
 * keys and device-days of the caller. The index itself is left unchanged: the caller erases the
 * returned keys.
 */
#include "low_power_index.h"

#include <charconv>
#include <cmath>

#include "core/json_util.h"

namespace model::low_power_index {

nlohmann::json parseIndex(std::string_view bytes) {
  if (bytes.size() > kMaxIndexBytes) return nlohmann::json::object();
  auto parsed = core::json::parseBounded(bytes, kMaxIndexDepth);
  if (!parsed || !parsed->is_object()) return nlohmann::json::object();
  return std::move(*parsed);
}

std::optional<int64_t> entryTime(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto found = entry.find("messageDateMs");
  if (found == entry.end()) return std::nullopt;
  // Read through the value's text form, as a number or as the text of one.
  const std::string text = found->is_string() ? found->get<std::string>() : found->dump();
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one integer: 1.5e12 is dumped as 1500000000000.0, reading stops at the
  // point, and the entry has no time.
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

namespace {

std::string textOf(const nlohmann::json& entry, const char* key) {
  const auto found = entry.find(key);
  if (found == entry.end() || found->is_null()) return {};
  // A value that is not text is used in its JSON form, so a deviceId of 7 gives "7" in the
  // device-day.
  return found->is_string() ? found->get<std::string>() : found->dump();
}

}  // namespace

std::vector<std::string> expiredKeys(const nlohmann::json& index, const std::set<std::string>& liveKeys,
                                     const std::set<std::string>& deviceDays, int64_t cutoffMs) {
  std::vector<std::string> removed;
  if (!index.is_object()) return removed;
  for (const auto& [key, entry] : index.items()) {
    const auto time = entryTime(entry);
    bool keep = entry.is_object() && time && *time >= cutoffMs;
    if (keep) {
      const std::string deviceDay = textOf(entry, "deviceId") + "|" + textOf(entry, "messageDay");
      // A key missing from liveKeys counts against an entry only if its device-day, such as
      // "D|2023-11-14", is listed; for other days its age alone decides.
      keep = !deviceDays.contains(deviceDay) || liveKeys.contains(key);
    }
    if (!keep) removed.push_back(key);
  }
  return removed;
}

}  // namespace model::low_power_index
