// Talk packets as the app sends them on channel 3, cut out of the bytes as they
// arrive: a 32-byte head (start code 0xA815AA55, frame type at 4, payload length at
// 16, talk codec at 27) and its payload. Bytes before a start code are skipped; a
// head announcing more than kMaxTalkPayload bytes is skipped too, so the buffer
// never holds more than one head and one capped payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace camsim::media {

inline constexpr uint32_t kMaxTalkPayload = 4096;

struct TalkPacket {
  uint8_t type = 0;
  uint8_t codec = 0;
  std::vector<uint8_t> record;  // head and payload, as received
  uint32_t payloadLength = 0;
};

class TalkPacketReader {
 public:
  // Takes the bytes and calls `packet` for every whole packet they complete.
  void feed(const uint8_t* bytes, size_t n, const std::function<void(const TalkPacket&)>& packet);
  size_t buffered() const { return buffer_.size(); }
  // Bytes that would complete the next head or packet (at least 1), so that a
  // reader that blocks until it has what it asked for sees each packet when it ends.
  size_t wanted() const;

 private:
  std::vector<uint8_t> buffer_;
};

}  // namespace camsim::media
