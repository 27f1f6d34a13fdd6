// Compressed test pictures made with FFmpeg's encoders (libx264, libx265, mjpeg)
// from pictures painted in RGB.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scenetest {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

using Painter = std::function<Rgb(int x, int y)>;
using Packets = std::vector<std::vector<uint8_t>>;

// `count` frames of width × height, each painted by `paint`; the first is a key
// frame. Empty when the encoder is missing or fails.
Packets EncodePictures(const std::string& encoder, int width, int height, int count, const Painter& paint);

// Writes an RGBA picture (rows packed) as a PNG file; false on failure.
[[nodiscard]] bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

inline Painter Solid(Rgb color) {
  return [color](int, int) { return color; };
}

}  // namespace scenetest
