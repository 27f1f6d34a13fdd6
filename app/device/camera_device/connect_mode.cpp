#include "device/camera_device/connect_mode.h"

#include <array>
#include <string_view>

namespace device {
namespace {

// A client-id prefix and its mode; `fromRound` > 0: the mode holds from that round
// on and earlier rounds take the default.
struct PrefixRule {
  std::string_view prefix;
  int mode;
  int fromRound = 0;
};

constexpr std::array<PrefixRule, 10> kPrefixRules{{
    {"QXME", kModeLowPower},
    {"KQTK", kModeOwnFamily},
    {"QXTL", kModeLowPower, 2},
    {"QXLL", kModeLowPower, 2},
    {"QXIA", kModeLowPower, 2},
    {"QXGG", kModeLowPower},
    {"QXGM", kModeLowPower},
    {"KQGG", kModeLowPower},
    {"QXGB", kModeLowPower},
    {"QXGS", kModeLowPower},
}};

constexpr std::array<std::string_view, 2> kLowPowerModels{"JN5", "QRT8"};
constexpr std::array<std::string_view, 2> kLastTryPrefixes{"QXTL", "QXLL"};

}  // namespace

int connectModeFor(int round, const ConnectModeFacts& facts) {
  if (!facts.isVirtualId) return kModeDefault;
  if (!facts.clientId) return kModeDefault;
  const std::string& clientId = *facts.clientId;
  for (const PrefixRule& rule : kPrefixRules) {
    if (!clientId.starts_with(rule.prefix)) continue;
    return round >= rule.fromRound ? rule.mode : kModeDefault;
  }
  for (std::string_view model : kLowPowerModels)
    if (facts.model == model) return kModeLowPower;
  if (facts.lowPowerFlag > 0) return kModeLowPower;
  if (facts.asleep) return kModeLowPower;
  if (round == 3) return kModeLast;
  if (round == 2) return kModeLowPower;
  return kModeDefault;
}

bool takesLastOwnFamilyTry(const std::optional<std::string>& clientId) {
  if (!clientId) return false;
  for (std::string_view prefix : kLastTryPrefixes)
    if (clientId->starts_with(prefix)) return true;
  return false;
}

}  // namespace device
