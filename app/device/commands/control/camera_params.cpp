#include "device/commands/control/camera_params.h"

#include <string>

#include "device/records/record_values.h"

namespace device {

int valueOr(const ReplyMap& map, std::string_view key, int fallback) {
  const std::string* text = map.find(key);
  if (!text) return fallback;
  return parseInt(*text).value_or(fallback);
}

namespace {

// A whole-number field and the key it is read from, with the value a reply without it
// (or with a value that is not a whole number) gives.
struct CameraParamField {
  int CameraParamValues::*field;
  std::string_view key;
  int fallback;
};

constexpr CameraParamField kCameraParamFields[] = {
    {&CameraParamValues::contrast, "vcontrast", 127},
    {&CameraParamValues::brightness, "vbright", 127},
    {&CameraParamValues::ircut, "ircut", 1},
    {&CameraParamValues::night_vision_mode, "night_vision_mode", 0},
    {&CameraParamValues::full_color_mode, "full_color_mode", 0},
    {&CameraParamValues::full_color_show, "full_color_show", 0},
    {&CameraParamValues::full_color_default, "full_color_default", 1},
    {&CameraParamValues::full_color_start_hw, "full_color_start_hw", 0},
    {&CameraParamValues::full_color_end_hw, "full_color_end_hw", 0},
    {&CameraParamValues::full_color_start, "full_color_start", 0},
    {&CameraParamValues::full_color_end, "full_color_end", 0},
    {&CameraParamValues::blackLightMode, "black_light_mode_status", 0},
    {&CameraParamValues::logoOsdEnable, "logoOsdEnable", 0},
    {&CameraParamValues::dhtEnable, "dht_enable", 0},
};

// A field that may have no value: set from every reply (0 without the key), or, with
// `onlyWhenSent`, none when the reply lacks the key.
struct OptionalCameraParamField {
  std::optional<int> CameraParamValues::*field;
  std::string_view key;
  bool onlyWhenSent;
};

constexpr OptionalCameraParamField kOptionalCameraParamFields[] = {
    {&CameraParamValues::lightMode, "mode", false},
    {&CameraParamValues::involume, "involume", false},
    {&CameraParamValues::outvolume, "outvolume", false},
    {&CameraParamValues::humanBlackLightMode, "human_black_light_mode_status", true},
};

}  // namespace

VideoDirection CameraParamValues::readCameraParams(const ReplyMap& map) {
  for (const CameraParamField& row : kCameraParamFields) this->*row.field = valueOr(map, row.key, row.fallback);
  for (const OptionalCameraParamField& row : kOptionalCameraParamFields) {
    if (row.onlyWhenSent && !map.contains(row.key))
      this->*row.field = std::nullopt;
    else
      this->*row.field = valueOr(map, row.key, 0);
  }
  const int flip = valueOr(map, "flip", 0);
  return flip >= 0 && flip <= 3 ? static_cast<VideoDirection>(flip) : VideoDirection::none;
}

}  // namespace device
