// IMA ADPCM, 4 bits a sample, two samples a byte with the first in the low nibble.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

struct ImaAdpcmState {
  int16_t predictor = 0;
  int16_t stepIndex = 0;  // 0..88
};

// Encodes `count` samples into (count + 1) / 2 bytes; an odd last sample leaves the
// high nibble 0. Advances the state.
void ImaAdpcmEncode(ImaAdpcmState& state, const int16_t* samples, size_t count, uint8_t* out);
// Decodes `bytes` bytes into 2 * bytes samples. Advances the state.
void ImaAdpcmDecode(ImaAdpcmState& state, const uint8_t* in, size_t bytes, int16_t* out);
// A state read from outside is clamped to the valid step range.
ImaAdpcmState ClampedImaState(int predictor, int step_index);

}  // namespace media
