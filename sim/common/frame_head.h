// The 32-byte frame head a device puts before every media packet and every record of a
// ".kq" recording (little-endian):
// start code 0xA815AA55, type, stream id, milliseconds, seconds, frame number,
// length, stream tag, stream variant, time mode (0xFF device time unless set), reserved,
// channel, talk codec, rate field (fps, or the ADPCM predictor), ADPCM step index.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim {

inline constexpr uint32_t kStartCode = 0xA815AA55;
inline constexpr size_t kHeadSize = 32;
// Time modes: the device's own seconds and milliseconds, or play-time milliseconds in
// the seconds field followed by an 8-byte absolute time in milliseconds.
inline constexpr uint8_t kTimeModeDevice = 0xFF;
inline constexpr uint8_t kTimeModePlayMs = 0xFD;

struct MediaHead {
  uint8_t type = 0;
  uint8_t streamId = 0;
  uint16_t milliseconds = 0;
  uint32_t seconds = 0;
  uint32_t frameNumber = 0;
  uint32_t length = 0;
  uint8_t tag = 0;  // stream tag: 144 for a channel camera's stream on an NVR session
  uint8_t variant = 0;
  uint8_t timeMode = kTimeModeDevice;
  uint8_t channel = 0;
  uint16_t rate = 0;
  int16_t stepIndex = 0;
};

std::array<uint8_t, kHeadSize> encodeHead(const MediaHead& head);

}  // namespace sim
