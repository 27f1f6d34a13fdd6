/*
 * Turns the raw fields of a DeviceModel into what the status icons draw. One path settles how the
 * device reaches the network and reduces its various signal sources, numbers or text, to a level
 * from 0 to 4. The other decides whether a battery element is shown and looks its picture up in a
 * table of level bands. The functions keep no state and change nothing in the model, so the same
 * field values give the same answer, and a caller has to ask again after a field changes.
 */
#include "widgets/device_list/views/device_status_rules.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "model/view_model/device_model.h"

namespace widgets {
namespace device_status_rules {
namespace {

constexpr std::string_view kWiredMark = "1";
constexpr std::string_view kBatteryKindKeepingItsElement = "KX47";
constexpr int kKeptElementInset = 5;

// The whole text must be a number: "60" gives 60 and "-5" gives -5, while "60%", " 60", an empty
// text or one too large for 64 bits gives none.
std::optional<int64_t> parseDecimal(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  int64_t value = 0;
  const char* begin = text->data();
  const char* end = begin + text->size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The wired mark overrules the SIM hints. After it one hint is enough: the support flag, an
// operator other than "0", or a reported signal strength, even one of 0.
bool isOnSimCard(const model::DeviceModel& model) {
  if (model.externwifi.value() == std::optional<std::string>(std::string(kWiredMark))) return false;
  if (model.isSupportSIMCard.value().value_or(false)) return true;
  const auto& carrier = model.simCardOperator.value();
  if (carrier && *carrier != "0") return true;
  return model.simCardSignalStrength.value().has_value();
}

// One band of the battery table: levels [from, to] and the picture stems of the two
// states ("" when the band does not exist in that state).
struct BatteryBand {
  int64_t from;
  int64_t to;
  std::string_view idle;      // not charging
  std::string_view charging;  // charging
};

// Read top to bottom; the first band holding the level wins, the last row is the rest.
constexpr std::array<BatteryBand, 11> kBatteryBands{{
    {100, 100, "varnel_bt_100_@", "varnel_bt_charge_100_@"},
    {90, 99, "varnel_bt_90_@", "varnel_bt_charge_90_@"},
    {80, 89, "varnel_bt_80_@", "varnel_bt_charge_80_@"},
    {70, 79, "varnel_bt_70_@", "varnel_bt_charge_70_@"},
    {60, 69, "varnel_bt_60_@", "varnel_bt_charge_60_@"},
    {50, 59, "varnel_bt_50_@", "varnel_bt_charge_50_@"},
    {40, 49, "varnel_bt_40_@", "varnel_bt_charge_40_@"},
    {30, 39, "varnel_bt_30_@", "varnel_bt_charge_30_@"},
    {20, 20, "varnel_bt_20_@", "varnel_bt_charge_20_@"},
    {21, 29, "varnel_bt_20_@_bak", "varnel_bt_charge_20_@"},
    {11, 19, "varnel_bt_20_@", "varnel_bt_charge_10_@"},
}};
// Its from and to are not compared with anything: it is taken when no band holds the level, as for
// 0 to 10.
constexpr BatteryBand kBatteryRest{0, 0, "varnel_bt_10_@", "varnel_bt_charge_10_@"};

}  // namespace
}  // namespace device_status_rules

using namespace device_status_rules;

bool isReachable(const model::DeviceModel& model) {
  return model.connectState.value() == model::DeviceConnectState::connected ||
         model.onLineStatus.value() == model::DeviceOnLineState::online;
}

NetworkMode networkModeOf(const model::DeviceModel& model, bool isNvrHost) {
  if (isNvrHost) {
    const auto& type = model.nvrNetType.value();
    if (!type) return NetworkMode::unknown;
    switch (*type) {
      case model::NvrNetType::wired:
        return NetworkMode::wired;
      case model::NvrNetType::wifi:
        return NetworkMode::wifi;
      case model::NvrNetType::sim:
        return NetworkMode::sim;
    }
    // Reached when the stored value matches none of the cases above.
    return NetworkMode::unknown;
  }
  // The SIM check may come first because isOnSimCard already gives false for a device with the
  // wired mark.
  if (isOnSimCard(model)) return NetworkMode::sim;
  if (model.externwifi.value() == std::optional<std::string>(std::string(kWiredMark))) return NetworkMode::wired;
  return NetworkMode::wifi;
}

// The steps lie at 1, 25, 50 and 75: 24 gives 1, 25 gives 2, 74 gives 3 and 75 gives 4. Values
// above 100 count as 100, negative ones as 0.
int signalLevelOf(std::optional<int64_t> percent) {
  if (!percent) return 0;
  const int64_t value = std::clamp<int64_t>(*percent, 0, 100);
  if (value > 74) return 4;
  if (value > 49) return 3;
  if (value > 24) return 2;
  if (value > 0) return 1;
  return 0;
}

int wifiLevelOf(const model::DeviceModel& model, bool isNvrHost) {
  if (isNvrHost) return signalLevelOf(model.nvrSignal.value());
  const auto& sign = model.wifiSign.value();
  // A "wifiSign" that is present but not a number ends here with level 0; the joined network is
  // consulted when the field is missing, not when it is unreadable.
  if (sign) return signalLevelOf(parseDecimal(sign));
  const auto& joined = model.currentWifiMode.value();
  return signalLevelOf(joined ? parseDecimal(joined->dbm0) : std::nullopt);
}

int simLevelOf(const model::DeviceModel& model, bool isNvrHost) {
  std::optional<int64_t> value = model.simCardSignalStrength.value();
  if (!value && isNvrHost) value = model.nvrSignal.value();
  if (!value) return 0;
  // Two scales share this field, split at 5: 4 is taken as four bars, while 5 is read as 5 percent
  // and gives level 1. A negative value gives 0.
  if (*value < 5) return static_cast<int>(std::clamp<int64_t>(*value, 0, 4));
  return signalLevelOf(value);
}

// For level 25, charging, in the dark theme, the band from 21 to 29 gives "varnel_bt_charge_20_@"
// and the result is "icons/varnel_bt_charge_20_white.png".
std::string batteryPicturePath(int64_t level, bool charging, bool darkTheme) {
  const BatteryBand* band = &kBatteryRest;
  for (const BatteryBand& row : kBatteryBands) {
    if (level >= row.from && level <= row.to) {
      band = &row;
      break;
    }
  }
  std::string name(charging ? band->charging : band->idle);
  // Every stem in the table must contain an '@': without one, find gives npos and replace throws
  // std::out_of_range.
  name.replace(name.find('@'), 1, darkTheme ? "white" : "black");
  return "icons/" + name + ".png";
}

BatteryElement batteryElementOf(const model::DeviceModel& model, bool darkTheme) {
  BatteryElement element;
  const auto& rate = model.batteryRate.value();
  const auto& charge = model.isCharge.value();
  // Decided apart from whether the element is shown. A rate of 19 starts the flash and 20 does
  // not; an unknown rate or charging state does not either.
  element.startsFlash = charge == std::optional<bool>(false) && rate && *rate < 20;
  const bool supportsBattery = model.isSupportBattery.value().value_or(false);
  const bool flashing = model.isBatteryIconFlash.value();
  if (model.deviceType.value() == std::optional<std::string>(std::string(kBatteryKindKeepingItsElement))) {
    // This kind keeps its place while the device is unreachable or its level unknown; other kinds
    // need both a level and a reachable device.
    element.shown = supportsBattery;
    element.inset = kKeptElementInset;
  } else {
    element.shown = supportsBattery && rate && isReachable(model);
  }
  // While the flash hides the icon the path stays empty but shown stays true, so the element keeps
  // its space.
  if (element.shown && rate && !flashing) {
    element.picture = batteryPicturePath(*rate, charge.value_or(false), darkTheme);
  }
  return element;
}

}  // namespace widgets
