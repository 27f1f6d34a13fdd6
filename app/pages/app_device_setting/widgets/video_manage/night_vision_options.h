// The night-vision options as data: the guard each asks first, what it sets in the
// model before sending, the option it selects, and what it sends in which order.
#pragma once

#include <optional>

#include "pages/app_device_setting/widgets/video_manage/night_vision_mode.h"

namespace pages {

enum class NightVisionOption { heibai, xingGuang, zhineng, quancai, suiguang, changliang, autoNight, close, smartWhite };

struct NightVisionOptionRule {
  enum class Guard { none, fireDetection, aov };
  // When the night-vision switch is sent, after the full-colour mode.
  enum class Switch {
    none,             // not sent
    afterSuccess,     // 500 ms after the full-colour mode, only when it was accepted
    afterPause,       // 500 ms after the full-colour mode, whatever its outcome
    only,             // the one command (no full-colour mode)
  };

  NightVisionOption option;
  Guard guard;
  std::optional<int64_t> nightVisionMode;  // sent as the full-colour mode when set
  std::optional<int64_t> fullColorMode;    // sent as the sub-mode when set
  NightVisionMode selection;
  Switch nightSwitch;
  bool nightOn;
  int64_t colour;  // the colour value of the switch (3: smart white light)
};

const NightVisionOptionRule& nightVisionRule(NightVisionOption option);

}  // namespace pages
