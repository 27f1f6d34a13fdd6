// snapshot.cgi: a JPEG of a test pattern (eight colour bars), id 0x6015. Through an
// NVR channel the picture goes out unwrapped with the same id, since the JSON
// envelope cannot carry it.
#include <jpeglib.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "family_registry.h"

namespace camsim {
namespace {

constexpr uint32_t kReplySnapshot = 0x6015;
constexpr int kWidth = 320;
constexpr int kHeight = 180;

constexpr std::array<std::array<unsigned char, 3>, 8> kBars{{
    {235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
    {235, 16, 235}, {235, 16, 16}, {16, 16, 235}, {16, 16, 16},
}};

std::string testPatternJpeg() {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const auto& bar = kBars[static_cast<std::size_t>(x * 8 / kWidth)];
      unsigned char* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      p[0] = bar[0];
      p[1] = bar[1];
      p[2] = bar[2];
    }
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 80, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &pixels[static_cast<std::size_t>(info.next_scanline) * kWidth * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

const std::string& picture() {
  static const std::string jpeg = testPatternJpeg();
  return jpeg;
}

std::vector<Reply> snapshot(FamilyContext&, const Request&) {
  Reply reply;
  reply.id = kReplySnapshot;
  reply.text = picture();
  reply.binary = true;
  return {reply};
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerSnapshotFamily) { registerFamily("snapshot.cgi", snapshot); }

}  // namespace camsim
