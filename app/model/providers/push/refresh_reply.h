// Reading the outside bytes of the push channel: a refresh reply (refreshDataRsp) and
// the JSON texts the replies and notices carry. Sizes and nesting are bounded before
// anything is parsed; nothing here throws.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace model::push {

// Publications above this size are dropped unread.
inline constexpr size_t kMaxPayloadBytes = 4 * 1024 * 1024;
inline constexpr int kMaxJsonDepth = 32;

struct RefreshReply {
  std::string name;
  int32_t version = 0;
  std::string data;
  std::string appType;
};

// None when the bytes are not a refreshDataRsp (or are too large).
std::optional<RefreshReply> decodeRefreshReply(std::span<const uint8_t> bytes);

// Bounded JSON parse of an outside text; none when malformed, too deep or too large.
std::optional<nlohmann::json> parsePushJson(std::string_view text);

// Whether the bytes are valid UTF-8.
bool isUtf8(std::string_view text);

}  // namespace model::push
