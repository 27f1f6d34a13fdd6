/*
 * Turns raw push payloads into checked values: a protobuf reply into a plain struct, JSON text
 * into a parsed document, and a byte string into a UTF-8 verdict. Both decoders test the size cap
 * before parsing and report failure as an empty optional. The functions share no state and need no
 * order of calls.
 */
#include "model/providers/push/refresh_reply.h"

#include "core/json_util.h"
#include "refresh_api.pb.h"

namespace model::push {

std::optional<RefreshReply> decodeRefreshReply(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxPayloadBytes) return std::nullopt;
  refreshDataRsp message;
  // The cast to int cannot overflow: the cap above limits the size to 4,194,304.
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return std::nullopt;
  return RefreshReply{message.name(), message.version(), message.data(), message.apptype()};
}

std::optional<nlohmann::json> parsePushJson(std::string_view text) {
  if (text.size() > kMaxPayloadBytes) return std::nullopt;
  return core::json::parseBounded(text, kMaxJsonDepth);
}

bool isUtf8(std::string_view text) {
  size_t i = 0;
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  while (i < text.size()) {
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off at the end fails here, before its missing bytes are read.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      point = (point << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, surrogates and points past Unicode's end: C0 80 decodes to 0, below
    // 0x80, and ED A0 80 decodes to 0xD800.
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace model::push
