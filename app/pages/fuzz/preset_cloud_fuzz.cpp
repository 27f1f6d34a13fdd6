// Fuzz target: any bytes as a cloud preset key, as a storage id and as a picture body.
// The key reads as a preset number of 1 or more or none; a picture path is built only
// inside the documents root; the JPEG check never crashes.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "pages/app_video_preview/ptz/preset_slots.h"

int preset_cloud_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto number = pages::cloudPresetNumber(text); number && *number < 1) std::abort();
  if (const auto path = pages::presetPicturePath("/docs", text, int(size % 7) - 1)) {
    if (!path->startsWith("/docs/") || path->contains("/../") || !path->endsWith(".jpg")) std::abort();
  }
  (void)pages::isJpegPicture(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  return 0;
}

std::vector<std::string> preset_cloud_fuzz_seeds() {
  return {"Preset_CAM1_3", "Preset_CAM1_x", "Preset_NVR1_2_5", "Preset__0", "..", "a/../b", "_-1", "_99999999999",
          std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11)};
}

FuzzSmokePlan pagesSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(preset_cloud_fuzz, pagesSmokePlan(preset_cloud_fuzz_seeds()))
