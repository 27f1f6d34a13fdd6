// Fuzz target for the talk packets camsim cuts out of channel 3: the bytes are fed
// whole and in pieces whose sizes the input's first byte picks. Nothing may crash;
// every packet has a head with the start code and at most the payload cap; the
// buffer never holds more than one head and one capped payload; both feeds give the
// same packets.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_target.h"
#include "media/talk_packet_reader.h"

namespace {

using camsim::media::TalkPacket;
using camsim::media::TalkPacketReader;

std::vector<std::vector<uint8_t>> readAll(const uint8_t* data, size_t size, size_t piece) {
  TalkPacketReader reader;
  std::vector<std::vector<uint8_t>> packets;
  const auto keep = [&](const TalkPacket& packet) {
    if (packet.record.size() != 32 + packet.payloadLength || packet.payloadLength > camsim::media::kMaxTalkPayload ||
        packet.record[0] != 0x55 || packet.record[1] != 0xAA || packet.record[2] != 0x15 || packet.record[3] != 0xA8)
      std::abort();
    packets.push_back(packet.record);
  };
  for (size_t at = 0; at < size; at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    if (reader.wanted() == 0 || reader.wanted() > 32 + camsim::media::kMaxTalkPayload) std::abort();
    reader.feed(data + at, n, keep);
    if (reader.buffered() > 32 + camsim::media::kMaxTalkPayload + piece) std::abort();
  }
  return packets;
}

}  // namespace

int camsim_talk_fuzz_input(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  const auto whole = readAll(data + 1, size - 1, size);
  const auto pieces = readAll(data + 1, size - 1, piece);
  if (whole != pieces) std::abort();
  return 0;
}

FuzzSmokePlan camsimTalkSmokePlan();
CORVANE_FUZZ_TARGET(camsim_talk_fuzz, camsimTalkSmokePlan())
