#include "device/commands/detect/ai_v2_text.h"

#include <string>

namespace device {
namespace {

constexpr int kAreaPoints = 6;

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "area_x_N=digits" or "area_y_N=digits" with N from 1 to 6.
bool isAreaPair(std::string_view pair) {
  constexpr std::string_view kPrefix = "area_";
  if (!pair.starts_with(kPrefix) || pair.size() < kPrefix.size() + 5) return false;
  const char axis = pair[kPrefix.size()];
  const char point = pair[kPrefix.size() + 2];
  return (axis == 'x' || axis == 'y') && pair[kPrefix.size() + 1] == '_' && point >= '1' &&
         point < '1' + kAreaPoints && pair[kPrefix.size() + 3] == '=' && isDigits(pair.substr(kPrefix.size() + 4));
}

}  // namespace

std::optional<bool> AiDetectV2Text::parseDetectionSwitch(const ReplyMap& map, std::string_view name) {
  const std::string* value = map.find(name);
  if (!value) return std::nullopt;
  return *value == "1";
}

bool AiDetectV2Text::isAreaText(std::string_view area) {
  if (area.empty()) return false;
  size_t pairs = 0;
  while (true) {
    const size_t end = area.find('&');
    if (!isAreaPair(area.substr(0, end)) || ++pairs > 2 * kAreaPoints) return false;
    if (end == std::string_view::npos) return true;
    area.remove_prefix(end + 1);
  }
}

}  // namespace device
