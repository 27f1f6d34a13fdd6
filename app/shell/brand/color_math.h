// ARGB colours and their hue/saturation/lightness form, in doubles so that a colour
// survives the round trip unchanged.
#pragma once

#include <cstdint>

namespace shell {

struct Hsl {
  double alpha;       // 0..1
  double hue;         // 0..360
  double saturation;  // 0..1
  double lightness;   // 0..1
};

Hsl toHsl(uint32_t argb);
uint32_t fromHsl(const Hsl& hsl);

constexpr uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}
constexpr uint32_t alphaOf(uint32_t c) { return c >> 24; }
constexpr uint32_t redOf(uint32_t c) { return (c >> 16) & 0xFF; }
constexpr uint32_t greenOf(uint32_t c) { return (c >> 8) & 0xFF; }
constexpr uint32_t blueOf(uint32_t c) { return c & 0xFF; }
constexpr uint32_t withAlpha(uint32_t c, uint32_t alpha) { return (c & 0x00FFFFFF) | (alpha & 0xFF) << 24; }

}  // namespace shell
