/*
 * Collects the raw bytes of a channel and cuts them into records, each a 32-byte head followed by
 * the payload length that head gives. The reading loop ends on quiet, on a failed read, on the
 * caller's condition or after 20 seconds; the end-marker check is made to be that condition.
 * Splitting comes afterwards, on the complete bytes.
 */
#include "channel_records.h"

#include <gtest/gtest.h>

#include <chrono>

#include "p2p/p2p_client.h"

namespace camsim::test {

std::vector<uint8_t> readChannel(CommandClient& client, int channel, int quietMs,
                                 const std::function<bool(const std::vector<uint8_t>&)>& until) {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> buffer(64 * 1024);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // The size goes in as the buffer's capacity and comes back as the bytes read, so it is set
    // anew for each read.
    int size = static_cast<int>(buffer.size());
    const int answer = p2p_client_read(client.handle(), channel, buffer.data(), &size, quietMs);
    // Bytes are kept before the answer is judged, so a read that fails after delivering some loses
    // nothing.
    if (size > 0) bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + size);
    if (until && until(bytes)) break;
    if (size <= 0 || (answer != P2P_OK && answer != P2P_ERR_TIMEOUT)) break;
  }
  return bytes;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

std::vector<Record> records(const std::vector<uint8_t>& bytes) {
  std::vector<Record> found;
  size_t at = 0;
  while (at + 32 <= bytes.size()) {
    EXPECT_EQ(le32(bytes, at), 0xA815AA55u) << "at " << at;
    found.push_back({bytes[at + 4], le32(bytes, at + 12), le32(bytes, at + 16), bytes[at + 26]});
    at += 32 + found.back().length;
  }
  // A payload cut short leaves the position past the end, and a partial head leaves it before the
  // end; both fail here.
  EXPECT_EQ(at, bytes.size());
  return found;
}

bool endsWithMarker(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 32 && bytes[bytes.size() - 32 + 4] == 0xFF;
}

}  // namespace camsim::test
