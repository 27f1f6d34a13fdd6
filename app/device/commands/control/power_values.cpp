/*
 * Turns the text fields of a battery camera's reply into typed members and PowerMode to and from
 * its wire text. Each reader writes only into its own struct and sends nothing, so it can run
 * again on every new reply. Switches are compared with "1" and set on each read, while most plain
 * numbers keep their earlier value when the reply has no usable one.
 */
#include "device/commands/control/power_values.h"

#include <utility>

#include "device/records/record_values.h"

namespace device {
namespace {

constexpr const char* kPowerRecord = "PowerCommand";
constexpr const char* kCheckRecord = "CheckIntervalCommand";
constexpr const char* kWorkModeRecord = "WorkModeV2Command";

}  // namespace

std::string toString(PowerMode mode) {
  // Indexed by the enumerator's value, so the names must stay in the order PowerMode declares.
  constexpr const char* kNames[] = {"none", "low", "veryLow"};
  return std::string("PowerMode.") + kNames[static_cast<int>(mode)];
}

// The inverse of powerModeOf: low gives "30", which reads back as low.
std::string lowPowerText(PowerMode mode) {
  switch (mode) {
    case PowerMode::low: return "30";
    case PowerMode::veryLow: return "10000";
    case PowerMode::none: break;
  }
  return "0";
}

PowerMode powerModeOf(const std::string& text) {
  if (text == "30") return PowerMode::low;
  if (text == "10000") return PowerMode::veryLow;
  return PowerMode::none;
}

bool PowerValues::readLowPower(const ReplyMap& map) {
  if (map.value("result") != "0") return false;
  const std::string* lowPower = map.find("lowPower");
  if (!lowPower) return false;
  // Text that is not known still counts as an answer: "50" sets none and the method returns true.
  powerMode = powerModeOf(*lowPower);
  return true;
}

bool PowerValues::readPowerMode(const ReplyMap& map) {
  // The verdict is held until the end so that the other two fields are read even from a refused
  // reply; a false return can therefore still have changed AOVModeEnable.
  const bool ok = readLowPower(map);
  if (const auto text = textIn(map, "chargingNoSleep")) chargingNoSleep = *text;
  if (const auto value = numberIn(map, "AOV_mode_enable", kPowerRecord)) AOVModeEnable = *value;
  return ok;
}

void PowerValues::readSmartSleep(const ReplyMap& map) {
  electricitySleepSwitch = map.value("Smart_Electricity_Sleep_Switch") == "1";
}

void CheckIntervalValues::readTriggerIntervals(const ReplyMap& map) {
  const std::pair<const char*, std::optional<int64_t>*> fields[] = {
      {"trigger_interval", &triggerInterval},
      {"trigger_interval_high", &triggerIntervalHigh},
      {"trigger_interval_middle", &triggerIntervalMiddle},
      {"trigger_interval_low", &triggerIntervalLow},
  };
  // A key that is missing leaves the old interval, but one that is present with bad text clears
  // it.
  for (const auto& [key, field] : fields)
    if (map.contains(key)) *field = numberIn(map, key, kCheckRecord);  // absent when not a number
}

void CheckIntervalValues::readCheckInterval(const ReplyMap& map) {
  sleepCheckIntervalSwitch = map.value("SleepCheckIntervalSwitch") == "1";
  lingerCheckIntervalSwitch = map.value("LingerCheckIntervalSwitch") == "1";
  if (const auto value = numberIn(map, "SleepCheckIntervalDuration", kCheckRecord)) sleepCheckIntervalDuration = *value;
  if (const auto value = numberIn(map, "LingerCheckIntervalSDuration", kCheckRecord)) lingerCheckIntervalDuration = *value;
  readTriggerIntervals(map);
}

void CheckIntervalValues::readCheckIntervalV3(const ReplyMap& map) {
  // Cleared before the verdict is checked, so a refused reply leaves no slider values from an
  // earlier one; the trigger intervals do survive it.
  supportSliderAdjustment = false;
  sliderSpacing.reset();
  triggerIntervalMax.reset();
  if (map.value("result") != "0") return;
  readTriggerIntervals(map);
  // An empty optional never equals 1, so text that is not a number reads as no support.
  if (map.contains("support_slider_adjustment"))
    supportSliderAdjustment = numberIn(map, "support_slider_adjustment", kCheckRecord) == 1;
  if (map.contains("slider_spacing")) sliderSpacing = numberIn(map, "slider_spacing", kCheckRecord);
  if (map.contains("trigger_interval_max")) triggerIntervalMax = numberIn(map, "trigger_interval_max", kCheckRecord);
}

void WorkModeValues::readSupportMode(const ReplyMap& map) {
  const std::pair<const char*, int64_t*> plain[] = {
      {"sleep_level_low", &ecoToSleepBattery},   {"sleep_level_aov", &aovToSleepBattery},
      {"keep_level_long", &longModeThreshold},   {"sleep_level_long", &longToSleepBattery},
      {"sleep_level_smart", &smartModeThreshold},
  };
  if (const auto value = numberIn(map, "support_mode", kWorkModeRecord)) supportMode = *value;
  if (const auto value = numberIn(map, "work_mode", kWorkModeRecord)) currWorkMode = *value;
  for (const auto& [key, field] : plain)
    if (const auto value = numberIn(map, key, kWorkModeRecord)) *field = *value;
  // The device reports the negative, so the value is turned round: 1 stores 0, and 0 stores 1.
  // Without the key the earlier value stays, 0 at first.
  if (const auto value = numberIn(map, "not_support_work_mode_plan", kWorkModeRecord))
    supportWorkModePlan = *value == 1 ? 0 : 1;
}

}  // namespace device
