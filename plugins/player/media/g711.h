// G.711 A-law and µ-law sample conversions (ITU-T G.711, 16-bit linear PCM).
#pragma once

#include <cstdint>

namespace media {

uint8_t LinearToAlaw(int16_t sample);
int16_t AlawToLinear(uint8_t code);
uint8_t LinearToMulaw(int16_t sample);
int16_t MulawToLinear(uint8_t code);

}  // namespace media
