#include "device/commands/control/camera_params.h"

#include <string>

#include "device/records/record_values.h"

namespace device {

int valueOr(const ReplyMap& map, std::string_view key, int fallback) {
  const std::string* text = map.find(key);
  if (!text) return fallback;
  return parseInt(*text).value_or(fallback);
}

VideoDirection CameraParamValues::readCameraParams(const ReplyMap& map) {
  contrast = valueOr(map, "vcontrast", 127);
  brightness = valueOr(map, "vbright", 127);
  const int flip = valueOr(map, "flip", 0);
  ircut = valueOr(map, "ircut", 1);
  night_vision_mode = valueOr(map, "night_vision_mode", 0);
  full_color_mode = valueOr(map, "full_color_mode", 0);
  full_color_show = valueOr(map, "full_color_show", 0);
  full_color_default = valueOr(map, "full_color_default", 1);
  full_color_start_hw = valueOr(map, "full_color_start_hw", 0);
  full_color_end_hw = valueOr(map, "full_color_end_hw", 0);
  full_color_start = valueOr(map, "full_color_start", 0);
  full_color_end = valueOr(map, "full_color_end", 0);
  lightMode = valueOr(map, "mode", 0);
  involume = valueOr(map, "involume", 0);
  outvolume = valueOr(map, "outvolume", 0);
  blackLightMode = valueOr(map, "black_light_mode_status", 0);
  humanBlackLightMode = map.contains("human_black_light_mode_status")
                            ? std::optional<int>(valueOr(map, "human_black_light_mode_status", 0))
                            : std::nullopt;
  logoOsdEnable = valueOr(map, "logoOsdEnable", 0);
  dhtEnable = valueOr(map, "dht_enable", 0);
  return flip >= 0 && flip <= 3 ? static_cast<VideoDirection>(flip) : VideoDirection::none;
}

}  // namespace device
