/*
 * Cuts a byte stream into talk packets held back to back in one buffer. Each feed() appends what
 * arrived, aligns the buffer on a start code and hands over every complete packet, leaving an
 * unfinished tail for the next call. wanted() reads that same tail, so it counts on feed() having
 * aligned it.
 */
#include "talk_packet_reader.h"

#include <algorithm>

namespace camsim::media {

namespace {

constexpr size_t kTalkHeadSize = 32;
constexpr uint8_t kStartBytes[4] = {0x55, 0xAA, 0x15, 0xA8};

// Widens each byte before shifting, so a top byte of 0x80 or more does not shift into the sign bit
// of an int.
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

size_t TalkPacketReader::wanted() const {
  if (buffer_.size() < kTalkHeadSize) return kTalkHeadSize - buffer_.size();
  // With 40 bytes held and a length of 160, the result is 32 + 160 - 40 = 152.
  const uint32_t length = le32(buffer_.data() + 16);
  if (length > kMaxTalkPayload || kTalkHeadSize + length <= buffer_.size()) return 1;
  return kTalkHeadSize + length - buffer_.size();
}

void TalkPacketReader::feed(const uint8_t* bytes, size_t n, const std::function<void(const TalkPacket&)>& packet) {
  if (bytes != nullptr && n > 0) buffer_.insert(buffer_.end(), bytes, bytes + n);
  for (;;) {
    // Keep the buffer starting at a start code (or a possible start of one).
    const auto start = std::search(buffer_.begin(), buffer_.end(), std::begin(kStartBytes), std::end(kStartBytes));
    if (start == buffer_.end()) {
      const size_t keep = std::min<size_t>(buffer_.size(), 3);
      // The last 3 bytes may be the first part of a start code split between two calls; a full 4
      // would have matched.
      buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(keep));
      return;
    }
    buffer_.erase(buffer_.begin(), start);
    if (buffer_.size() < kTalkHeadSize) return;
    const uint32_t length = le32(buffer_.data() + 16);
    if (length > kMaxTalkPayload) {
      // Dropping the start code makes the search move on; otherwise it would find this same head
      // forever.
      buffer_.erase(buffer_.begin(), buffer_.begin() + 4);  // not a head we take: look further
      continue;
    }
    const size_t whole = kTalkHeadSize + length;
    if (buffer_.size() < whole) return;
    TalkPacket out;
    out.type = buffer_[4];
    out.codec = buffer_[27];
    out.payloadLength = length;
    out.record.assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(whole));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(whole));
    packet(out);
  }
}

}  // namespace camsim::media
