// The night-vision option shown as selected, and its derivation from the camera's
// values: which full-colour sub-modes are offered ("variable": follow light, always
// on, timed) and which option is selected.
#pragma once

#include <optional>
#include <string>

namespace model {
class DeviceModel;
}

namespace pages {

enum class NightVisionMode {
  NightVisionNone,
  NightVisionAuto,
  NightVisionClose,
  NightVisionHeiBai,
  NightVisionXingGuang,
  NightVisionQuanCai,
  NightVisionQuanCai_suiguangxian,
  NightVisionQuanCai_changliang,
  NightVisionQuanCai_dinshi,
  NightVisionZhiNeng,
};

// "NightVisionMode." followed by the member's name.
std::string toString(NightVisionMode mode);

struct NightVisionDisplay {
  std::string variable;  // "000".."111"
  bool showView = true;
  bool isCommon = true;
  NightVisionMode selection = NightVisionMode::NightVisionNone;
  // Full colour is selected: the page reads the camera's custom period.
  bool tiesCustomPeriod = false;
};

// From the camera's values and what was shown before (kept where the values say
// nothing new).
NightVisionDisplay deriveNightVision(const model::DeviceModel& device, const NightVisionDisplay& before);

}  // namespace pages
