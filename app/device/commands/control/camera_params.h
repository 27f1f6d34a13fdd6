// What a camera's picture-parameter reply ("get_camera_params.cgi", 0x6003) says and
// its reader: brightness, contrast, orientation, night vision and full-colour modes,
// mains frequency, volumes, black-light modes, the logo overlay and the DHT switch. A
// value missing or not a whole number gives the field's fallback.
#pragma once

#include <optional>
#include <string_view>

#include "device/reply_map.h"

namespace device {

enum class VideoDirection { none, mirror, flip, mirrorAndFlip };

// The value of `key`, `fallback` when missing or not a whole number.
int valueOr(const ReplyMap& map, std::string_view key, int fallback);

struct CameraParamValues {
  // Reads the fields below and answers the orientation ("flip"; none outside 0..3).
  VideoDirection readCameraParams(const ReplyMap& map);

  int brightness = 127;
  int contrast = 127;
  int ircut = 1;
  int night_vision_mode = 0;
  int full_color_mode = 2;
  int full_color_show = 7;
  int full_color_default = 1;
  int full_color_start_hw = 19;
  int full_color_end_hw = 8;
  int full_color_start = 20;
  int full_color_end = 8;
  std::optional<int> lightMode;
  std::optional<int> involume;
  std::optional<int> outvolume;
  int blackLightMode = 0;
  std::optional<int> humanBlackLightMode;
  int logoOsdEnable = 0;
  int dhtEnable = 0;
};

}  // namespace device
