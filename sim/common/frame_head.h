// The 32-byte frame head the device puts before every media packet (little-endian):
// start code 0xA815AA55, type, stream id, milliseconds, seconds, frame number,
// length, stream tag, stream variant, time mode 0xFF (device time), reserved,
// channel, talk codec, rate field (fps, or the ADPCM predictor), ADPCM step index.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace camsim::media {

inline constexpr uint32_t kStartCode = 0xA815AA55;
inline constexpr size_t kHeadSize = 32;

struct MediaHead {
  uint8_t type = 0;
  uint8_t streamId = 0;
  uint16_t milliseconds = 0;
  uint32_t seconds = 0;
  uint32_t frameNumber = 0;
  uint32_t length = 0;
  uint8_t tag = 0;  // stream tag: 144 for a channel camera's stream on an NVR session
  uint8_t variant = 0;
  uint8_t channel = 0;
  uint16_t rate = 0;
  int16_t stepIndex = 0;
};

std::array<uint8_t, kHeadSize> encodeHead(const MediaHead& head);

}  // namespace camsim::media
