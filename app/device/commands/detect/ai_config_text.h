// The "AiCfg" value of an AI rule configuration reply: the configuration of one AI
// rule kind as the text of one JSON object. Device text: its size and nesting are
// capped before it is parsed.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace device::detect {

inline constexpr size_t kAiConfigMaxBytes = 64 * 1024;
inline constexpr int kAiConfigMaxDepth = 16;

// The object the text holds; none for anything else (not JSON, not an object, too
// large or nested too deep).
std::optional<nlohmann::json> decodeAiConfig(std::string_view text);

}  // namespace device::detect
