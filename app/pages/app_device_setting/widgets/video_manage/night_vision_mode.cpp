/*
 * Derives the selected night-vision option and the offered sub-modes from the camera's values,
 * starting from what was shown before.
 */
#include "pages/app_device_setting/widgets/video_manage/night_vision_mode.h"

#include <array>

#include "model/view_model/device_model.h"

namespace pages {

std::string toString(NightVisionMode mode) {
  // Indexed by the enum's value, so the names must keep the order of NightVisionMode.
  static constexpr std::array<const char*, 10> kNames{
      "NightVisionNone",    "NightVisionAuto",       "NightVisionClose",
      "NightVisionHeiBai",  "NightVisionXingGuang",  "NightVisionQuanCai",
      "NightVisionQuanCai_suiguangxian", "NightVisionQuanCai_changliang", "NightVisionQuanCai_dinshi",
      "NightVisionZhiNeng"};
  return std::string("NightVisionMode.") + kNames[static_cast<size_t>(mode)];
}

NightVisionDisplay deriveNightVision(const model::DeviceModel& device, const NightVisionDisplay& before) {
  using enum NightVisionMode;
  NightVisionDisplay shown = before;
  shown.tiesCustomPeriod = false;
  const int64_t offered = device.full_color_show.value();
  // The highest bit becomes the first character: 5 gives "101". A value outside 0 to 7 keeps the
  // earlier string.
  if (offered >= 0 && offered <= 7) {
    shown.variable = {offered & 4 ? '1' : '0', offered & 2 ? '1' : '0', offered & 1 ? '1' : '0'};
  }
  // False when exactly one sub-mode is offered.
  shown.showView = !(shown.variable == "001" || shown.variable == "010" || shown.variable == "100");
  const std::optional<bool> night = device.nightMode.value();
  if (device.support_full_color_night_vision_mode.value() < 1) {
    shown.isCommon = true;
    // An unknown night mode compares unequal to true and so shows NightVisionClose.
    shown.selection = night == true ? NightVisionAuto : NightVisionClose;
    return shown;
  }
  shown.isCommon = false;
  switch (device.night_vision_mode.value()) {
    case 0:
      // Here an unknown night mode falls on the other side: only a definite false selects
      // NightVisionXingGuang.
      shown.selection = night == false ? NightVisionXingGuang : NightVisionHeiBai;
      break;
    case 1:
      shown.selection = NightVisionQuanCai;
      // With no sub-mode offered, or an unknown sub-mode value, plain NightVisionQuanCai stays
      // selected.
      if (offered != 0) {
        switch (device.full_color_mode.value()) {
          case 0: shown.selection = NightVisionQuanCai_suiguangxian; break;
          case 1: shown.selection = NightVisionQuanCai_changliang; break;
          case 2: shown.selection = NightVisionQuanCai_dinshi; break;
          default: break;
        }
      }
      shown.tiesCustomPeriod = true;
      break;
    case 2:
      shown.selection = NightVisionZhiNeng;
      break;
    // An unknown mode keeps the earlier selection.
    default:
      break;
  }
  return shown;
}

}  // namespace pages
