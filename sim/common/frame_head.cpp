/*
 * Writes a MediaHead field by field at fixed offsets, so the bytes depend neither on struct
 * padding nor on the host's byte order.
 */
#include "sim/common/frame_head.h"

namespace sim {

namespace {

void put(uint8_t* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::array<uint8_t, kHeadSize> encodeHead(const MediaHead& head) {
  // Zero-filled because bytes 23 to 25 and 27 are not set below.
  std::array<uint8_t, kHeadSize> b{};
  put(&b[0], kStartCode, 4);
  b[4] = head.type;
  b[5] = head.streamId;
  put(&b[6], head.milliseconds, 2);
  put(&b[8], head.seconds, 4);
  put(&b[12], head.frameNumber, 4);
  put(&b[16], head.length, 4);
  b[20] = head.tag;
  b[21] = head.variant;
  b[22] = head.timeMode;
  b[26] = head.channel;
  put(&b[28], head.rate, 2);
  put(&b[30], static_cast<uint16_t>(head.stepIndex), 2);
  return b;
}

}  // namespace sim
