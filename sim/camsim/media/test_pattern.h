// The picture camsim streams: colour bars that move with every frame, a square
// crossing the picture, and the device's name and the time written on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace camsim::media {

// One YUV 4:2:0 picture, planes packed one after another.
struct YuvPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> y, u, v;
};

YuvPicture makePicture(int width, int height);
// Draws frame `index` with the two text lines (letters, digits and - _ : . /).
void drawTestPattern(YuvPicture& picture, int64_t index, const std::string& name, const std::string& time);

}  // namespace camsim::media
