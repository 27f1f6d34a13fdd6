// A request value that must hold one JSON object ("urlJson", "AiCfg"): its size and
// nesting are checked before it is parsed, and nothing throws.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace camsim::detect {

inline constexpr std::size_t kMaxJsonValueBytes = 64 * 1024;

// The object; none for anything else (not JSON, not an object, too large or deep).
std::optional<nlohmann::ordered_json> readJsonObject(std::string_view text);

}  // namespace camsim::detect
