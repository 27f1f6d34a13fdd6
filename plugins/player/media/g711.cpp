/*
 * Converts single samples between linear PCM and G.711 bytes, keeping no state. Encoding finds the
 * segment a magnitude falls in and keeps four bits of its place there; decoding returns the middle
 * of that step, so a round trip is close but not exact.
 */
#include "media/g711.h"

namespace media {

namespace {

constexpr int kSegmentEndsA[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr int kSegmentEndsU[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
constexpr int kMulawBias = 0x84;
constexpr int kMulawClip = 8159;

int Segment(int value, const int (&ends)[8]) {
  for (int i = 0; i < 8; ++i) {
    if (value <= ends[i]) return i;
  }
  return 8;
}

}  // namespace

// Sample 1000 becomes 125, segment 2, code 0x2F and, after the mask, 0xFA; AlawToLinear turns that
// into 1008.
uint8_t LinearToAlaw(int16_t sample) {
  int value = sample >> 3;  // 13-bit magnitude range
  int mask;
  if (value >= 0) {
    mask = 0xD5;
  } else {
    mask = 0x55;
    // The extra -1 maps -4096 to 4095, which still fits the last segment.
    value = -value - 1;
  }
  const int segment = Segment(value, kSegmentEndsA);
  if (segment >= 8) return static_cast<uint8_t>(0x7F ^ mask);
  int code = segment << 4;
  code |= segment < 2 ? (value >> 1) & 0x0F : (value >> segment) & 0x0F;
  return static_cast<uint8_t>(code ^ mask);
}

int16_t AlawToLinear(uint8_t code) {
  const int a = code ^ 0x55;
  int t = (a & 0x0F) << 4;
  const int segment = (a & 0x70) >> 4;
  switch (segment) {
    case 0:
      t += 8;
      break;
    case 1:
      t += 0x108;
      break;
    default:
      t += 0x108;
      t <<= segment - 1;
      break;
  }
  return static_cast<int16_t>((a & 0x80) ? t : -t);
}

uint8_t LinearToMulaw(int16_t sample) {
  int value = sample >> 2;  // 14-bit magnitude range
  int mask;
  if (value < 0) {
    value = -value;
    mask = 0x7F;
  } else {
    mask = 0xFF;
  }
  if (value > kMulawClip) value = kMulawClip;
  value += kMulawBias >> 2;
  const int segment = Segment(value, kSegmentEndsU);
  // Reached at full scale: the clipped 8159 plus the bias of 33 is 8192, one past the last segment
  // end.
  if (segment >= 8) return static_cast<uint8_t>(0x7F ^ mask);
  const int code = (segment << 4) | ((value >> (segment + 1)) & 0x0F);
  return static_cast<uint8_t>(code ^ mask);
}

int16_t MulawToLinear(uint8_t code) {
  const int u = ~code & 0xFF;
  int t = ((u & 0x0F) << 3) + kMulawBias;
  t <<= (u & 0x70) >> 4;
  return static_cast<int16_t>((u & 0x80) ? (kMulawBias - t) : (t - kMulawBias));
}

}  // namespace media
