/*
 * Codes 16-bit samples as 4-bit differences from a running prediction, and back. Both directions
 * advance the state through Expand, so they stay in step as long as they start from equal states
 * and handle the same nibbles in order.
 */
#include "media/ima_adpcm.h"

#include <algorithm>

namespace media {

namespace {

// Small differences lower the step index by one and large ones raise it by up to 8. The halves are
// equal because bit 3 is just the sign.
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

constexpr int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// The step index must be within 0..88 on entry, as it is used unchecked. From predictor 0 and
// index 0 (step 7), nibble 7 adds 0 + 7 + 3 + 1 = 11 and moves the index to 8.
int16_t Expand(ImaAdpcmState& s, int nibble) {
  const int step = kStepTable[s.stepIndex];
  int diff = step >> 3;
  if (nibble & 4) diff += step;
  if (nibble & 2) diff += step >> 1;
  if (nibble & 1) diff += step >> 2;
  const int predicted = (nibble & 8) ? s.predictor - diff : s.predictor + diff;
  s.predictor = static_cast<int16_t>(std::clamp(predicted, -32768, 32767));
  s.stepIndex = static_cast<int16_t>(std::clamp(s.stepIndex + kIndexTable[nibble], 0, 88));
  return s.predictor;
}

// Compares the difference with the step, its half and its quarter in turn. A difference of 10 at
// step 7 sets bit 4 (3 left), then bit 2 (0 left): nibble 6, which Expand turns back into 10.
int Compress(ImaAdpcmState& s, int16_t sample) {
  int step = kStepTable[s.stepIndex];
  int diff = sample - s.predictor;
  int nibble = 0;
  if (diff < 0) {
    nibble = 8;
    diff = -diff;
  }
  if (diff >= step) {
    nibble |= 4;
    diff -= step;
  }
  step >>= 1;
  if (diff >= step) {
    nibble |= 2;
    diff -= step;
  }
  step >>= 1;
  if (diff >= step) nibble |= 1;
  Expand(s, nibble);  // the encoder tracks exactly what the decoder will compute
  return nibble;
}

}  // namespace

ImaAdpcmState ClampedImaState(int predictor, int step_index) {
  ImaAdpcmState s;
  s.predictor = static_cast<int16_t>(std::clamp(predictor, -32768, 32767));
  s.stepIndex = static_cast<int16_t>(std::clamp(step_index, 0, 88));
  return s;
}

void ImaAdpcmEncode(ImaAdpcmState& state, const int16_t* samples, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; i += 2) {
    const int low = Compress(state, samples[i]);
    const int high = i + 1 < count ? Compress(state, samples[i + 1]) : 0;
    out[i / 2] = static_cast<uint8_t>(low | (high << 4));
  }
}

// There is no sample count here, so the filler nibble after an odd last sample also comes out as a
// sample.
void ImaAdpcmDecode(ImaAdpcmState& state, const uint8_t* in, size_t bytes, int16_t* out) {
  for (size_t i = 0; i < bytes; ++i) {
    out[2 * i] = Expand(state, in[i] & 0x0F);
    out[2 * i + 1] = Expand(state, in[i] >> 4);
  }
}

}  // namespace media
