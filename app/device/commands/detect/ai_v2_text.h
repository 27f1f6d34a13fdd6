// The texts of second-generation AI detection: a kind's switch in the switches reply,
// and the area of up to six points a kind is set to ("area_x_N=x&area_y_N=y" for N
// from 1 to 6, joined by "&", whole numbers only).
#pragma once

#include <optional>
#include <string_view>

#include "device/reply_map.h"

namespace device {

struct AiDetectV2Text {
  // None when the reply lacks the name, else whether its value is "1".
  static std::optional<bool> parseDetectionSwitch(const ReplyMap& map, std::string_view name);
  // Whether the text is an area of up to six points as described above.
  static bool isAreaText(std::string_view area);
};

}  // namespace device
