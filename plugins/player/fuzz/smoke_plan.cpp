// What the player's smoke tests feed their fuzz targets: well-formed record streams,
// mutations of them and random bytes.
#include "fuzz_smoke.h"
#include "media/device_frame_head.h"

namespace {

// Writes head, then eight filler bytes if the mode is kTimeModePlayMs, then the payload. The
// length in the head covers the payload only, so a reader has to know of the filler from the mode.
void appendRecord(FuzzBytes& out, uint8_t type, uint32_t time, uint8_t mode, uint8_t tag, uint8_t channel,
                  size_t payload) {
  media::DeviceFrameHead head;
  head.type = type;
  head.time = time;
  head.timeMode = mode;
  head.streamTag = tag;
  head.channel = channel;
  head.length = static_cast<uint32_t>(payload);
  const auto bytes = media::FrameHeadBytes(head);
  out.insert(out.end(), bytes.begin(), bytes.end());
  if (mode == media::kTimeModePlayMs) out.insert(out.end(), 8, 0x11);
  out.insert(out.end(), payload, static_cast<uint8_t>(type));
}

}  // namespace

FuzzSmokePlan recordStreamSmokePlan() {
  FuzzSmokePlan plan;
  auto& seeds = plan.seeds;
  seeds.resize(4);
  for (uint32_t i = 0; i < 12; ++i) {
    appendRecord(seeds[0], i % 4 == 0 ? 0 : 1, i * 66, 0xFD, 0, 0, 20 + i);
    // For i from 0 to 5 the types are 16, 7, 17, 16, 17, 7, while tag and channel alternate
    // between 131 with 0 and 132 with 1.
    appendRecord(seeds[1], i % 3 == 0 ? 16 : (i % 2 ? 7 : 17), 1700000000 + i, 0xFF, 131 + (i % 2), i % 2, 9);
    appendRecord(seeds[2], i % 5 == 0 ? 3 : 14, i, static_cast<uint8_t>(i), 144, static_cast<uint8_t>(i), i);
  }
  seeds[3] = seeds[0];
  // Needs a stream of at least 40 bytes; the first seed's payloads alone are longer.
  seeds[3].insert(seeds[3].begin() + 40, {0x55, 0xAA, 0x15, 0x55, 0xAA});
  plan.inputs = 5000;
  plan.randomOneIn = 4;
  plan.randomSizeBound = 200;
  plan.randomByte = [](std::mt19937& rng) { return static_cast<uint8_t>(rng() % 3 ? rng() : 0x55); };
  // A start code in the middle of something.
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937&) {
    // The position may equal the size, which appends, but must not exceed it.
    bytes.insert(bytes.begin() + static_cast<long>(at), {0x55, 0xAA, 0x15, 0xA8});
  };
  return plan;
}
