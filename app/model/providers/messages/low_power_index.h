// The index of the low-power card message cache ("index.json"): one JSON object whose
// keys are message keys and whose values describe the cached picture of each message
// ("messageDateMs", "deviceId", "messageDay", "filePath", "cacheFileName"). Reading
// and the pruning decision only; no file is touched here.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace model::low_power_index {

inline constexpr size_t kMaxIndexBytes = 8 * 1024 * 1024;
inline constexpr int kMaxIndexDepth = 16;
inline constexpr int64_t kKeepMs = 345600LL * 1000;  // 4 days

// The index in `bytes`: a JSON object; anything else (too large, too deep, not JSON,
// another JSON value) is the empty index.
nlohmann::json parseIndex(std::string_view bytes);

// "messageDateMs" as an integer (a number or the text of one); none below 1.
std::optional<int64_t> entryTime(const nlohmann::json& entry);

// The keys of the entries to remove: not objects, without a time, older than
// `cutoffMs`, or of a device-day in `deviceDays` whose key is not in `liveKeys`.
std::vector<std::string> expiredKeys(const nlohmann::json& index, const std::set<std::string>& liveKeys,
                                     const std::set<std::string>& deviceDays, int64_t cutoffMs);

}  // namespace model::low_power_index
