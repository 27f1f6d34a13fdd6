// What battery cameras' power replies say, and their readers: the low-power level with
// AOV and smart sleep, the detection-trigger intervals and the numbered work mode. The
// power commands hold these values and read each reply into them; a value the device
// should send as a number but does not is logged and skipped, the rest still counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/reply_map.h"

namespace device {

// The legacy low-power level; "lowPower" carries "0", "30" or "10000".
enum class PowerMode { none, low, veryLow };
std::string toString(PowerMode mode);
std::string lowPowerText(PowerMode mode);
// "30" low, "10000" veryLow, anything else none.
PowerMode powerModeOf(const std::string& text);

struct PowerValues {
  // powerMode from "lowPower"; false unless "result" is "0" and the reply holds it.
  bool readLowPower(const ReplyMap& map);
  // The low-power level with "chargingNoSleep" and "AOV_mode_enable".
  bool readPowerMode(const ReplyMap& map);
  void readSmartSleep(const ReplyMap& map);

  std::optional<PowerMode> powerMode;
  std::optional<std::string> chargingNoSleep;
  std::optional<int64_t> AOVModeEnable;
  std::optional<bool> electricitySleepSwitch;
  std::optional<int64_t> aov_duration;
  std::optional<int64_t> out_plan_mode;
  std::optional<int64_t> out_plan_wake_interval;
};

struct CheckIntervalValues {
  // The sleep and linger check switches and durations, and the trigger intervals.
  void readCheckInterval(const ReplyMap& map);
  // The trigger intervals with the slider's support, spacing and maximum; the slider
  // values are cleared first and read only from a reply whose "result" is "0".
  void readCheckIntervalV3(const ReplyMap& map);

  std::optional<bool> sleepCheckIntervalSwitch;
  std::optional<bool> lingerCheckIntervalSwitch;
  int64_t sleepCheckIntervalDuration = 15;
  int64_t lingerCheckIntervalDuration = 15;
  std::optional<int64_t> triggerInterval;
  std::optional<int64_t> triggerIntervalHigh;
  std::optional<int64_t> triggerIntervalMiddle;
  std::optional<int64_t> triggerIntervalLow;
  bool supportSliderAdjustment = false;
  std::optional<int64_t> sliderSpacing;
  std::optional<int64_t> triggerIntervalMax;

 private:
  void readTriggerIntervals(const ReplyMap& map);
};

struct WorkModeValues {
  // The supported and current work mode, the battery thresholds and whether work-mode
  // plans are supported.
  void readSupportMode(const ReplyMap& map);

  std::optional<int64_t> supportMode;
  std::optional<int64_t> currWorkMode;
  int64_t supportWorkModePlan = 0;
  int64_t ecoToSleepBattery = 0;
  int64_t aovToSleepBattery = 0;
  int64_t longModeThreshold = 0;
  int64_t longToSleepBattery = 0;
  int64_t smartModeThreshold = 0;
};

}  // namespace device
