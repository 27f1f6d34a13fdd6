// Picture files (PNG, JPEG, ...) decoded with FFmpeg into RGBA pixels. The last few
// pictures are kept, so that the many sources showing one placeholder decode it once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace player {

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // rows packed
};

// Null when the file is missing or holds no picture.
std::shared_ptr<const Picture> LoadPicture(const std::string& path);

}  // namespace player
