#include "device/support_mode.h"

#include <array>
#include <utility>

namespace device {

namespace {

constexpr std::array<std::pair<std::string_view, SupportModeType>, 4> kAddModes = {{
    {"18", SupportModeType::NEW_SONIC},
    {"19", SupportModeType::NEW_SONIC_LAN},
    {"20", SupportModeType::MOBILE_NETWORK},
    {"15", SupportModeType::MOBILE_LONG_NETWORK},
}};

}  // namespace

std::optional<SupportModeType> SupportMode::getAddModeType(std::string_view code) {
  for (const auto& [text, type] : kAddModes) {
    if (text == code) return type;
  }
  return std::nullopt;
}

std::optional<std::vector<std::optional<SupportModeType>>> SupportMode::getModeTypes(
    const std::vector<std::string>& codes) {
  if (codes.empty()) return std::nullopt;
  std::vector<std::optional<SupportModeType>> types;
  types.reserve(codes.size());
  for (const std::string& code : codes) types.push_back(getAddModeType(code));
  return types;
}

}  // namespace device
