#include "device/commands/control/power_command.h"

#include <QCoroTask>

#include "core/coro.h"
#include "device/commands/control/control_request.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr TransCmdId kGetPower{2106, 1};
constexpr TransCmdId kSetPower{2106, 2};
constexpr TransCmdId kGetCheck{2106, 3};
constexpr TransCmdId kSetCheck{2106, 4};
constexpr TransCmdId kGetSmartSleep{2106, 17};
constexpr TransCmdId kSetSmartSleep{2106, 18};
constexpr TransCmdId kSetAovDuration{2106, 21};
constexpr TransCmdId kGetAovDuration{2106, 22};
constexpr TransCmdId kGetOutPlanMode{2106, 24};
constexpr TransCmdId kSetOutPlanWake{2106, 25};
constexpr TransCmdId kGetOutPlanWake{2106, 26};
constexpr TransCmdId kGetCheckV3{2311, 1};
constexpr TransCmdId kSetCheckV3{2311, 2};
constexpr TransCmdId kGetWorkMode{2310, 1};
constexpr TransCmdId kSetWorkMode{2310, 2};
constexpr TransCmdId kGetPowerSwitch{4113, 1};

constexpr const char* kPower = "PowerCommand";
constexpr const char* kCheck = "CheckIntervalCommand";
constexpr const char* kWorkMode = "WorkModeV2Command";

constexpr int kLingerDuration = 15;

// A set whose reply is read for nothing but "result".
QCoro::Task<bool> setOnly(CameraDevice& device, TransCmdId id, CgiBuilder text) {
  auto pending = requestTransCmd(device, id, std::move(text));
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

// A read of one whole number with the value taken when the key is missing; a value
// that is not a number keeps the field. The answer is whether "result" is "0".
QCoro::Task<bool> readNumber(CameraDevice& device, TransCmdId id, const char* key, int64_t missing,
                             std::optional<int64_t>& field) {
  auto self = core::guard(&device);
  auto pending = requestTransCmd(device, id);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  if (const auto value = numberOr(*map, key, missing, kPower)) field = *value;
  co_return resultIsZero(map);
}

// powerMode from the reply's "lowPower"; a "0" result without it answers false.
bool readLowPower(const ReplyMap& map, std::optional<PowerMode>& field) {
  if (map.value("result") != "0") return false;
  const std::string* lowPower = map.find("lowPower");
  if (!lowPower) {
    KQLog::warn("PowerCommand: a successful reply without \"lowPower\"", "DeviceRecord");
    return false;
  }
  field = powerModeOf(*lowPower);
  return true;
}

}  // namespace

std::string toString(PowerMode mode) {
  constexpr const char* kNames[] = {"none", "low", "veryLow"};
  return std::string("PowerMode.") + kNames[static_cast<int>(mode)];
}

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

QCoro::Task<bool> PowerCommand::getPowerMode() {
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kGetPower);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  const bool ok = readLowPower(*map, powerMode);
  if (const auto text = textIn(*map, "chargingNoSleep")) chargingNoSleep = *text;
  if (const auto value = numberIn(*map, "AOV_mode_enable", kPower)) AOVModeEnable = *value;
  co_return ok;
}

QCoro::Task<bool> PowerCommand::controlPower(PowerMode mode, int aovSwitch) {
  auto self = core::guard(&_command);
  auto pending =
      requestTransCmd(_command, kSetPower, transCmdText(kSetPower).add("lowPower", lowPowerText(mode)).add("AOV_mode_enable", aovSwitch));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  co_return map && readLowPower(*map, powerMode);
}

QCoro::Task<bool> PowerCommand::getSmartElectricitySleep() {
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kGetSmartSleep);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!resultIsZero(map)) co_return false;
  electricitySleepSwitch = map->value("Smart_Electricity_Sleep_Switch") == "1";
  co_return true;
}

QCoro::Task<bool> PowerCommand::setSmartElectricitySleep(int on, int threshold) {
  return setOnly(_command, kSetSmartSleep,
                 transCmdText(kSetSmartSleep)
                     .add("Smart_Electricity_Sleep_Switch", on)
                     .add("Smart_Electricity_Threshold", threshold));
}

QCoro::Task<bool> PowerCommand::setAOVModeDuration(int interval) {
  return setOnly(_command, kSetAovDuration, transCmdText(kSetAovDuration).add("aov_wake_interval", interval));
}

QCoro::Task<bool> PowerCommand::getAOVModeDuration() {
  return readNumber(_command, kGetAovDuration, "aov_wake_interval", 5, aov_duration);
}

QCoro::Task<bool> PowerCommand::getOutPlanMode() {
  return readNumber(_command, kGetOutPlanMode, "out_plan_mode", 1, out_plan_mode);
}

QCoro::Task<bool> PowerCommand::setOutPlanWakeInterval(int interval) {
  return setOnly(_command, kSetOutPlanWake, transCmdText(kSetOutPlanWake).add("out_plan_wake_interval", interval));
}

QCoro::Task<bool> PowerCommand::getOutPlanWakeInterval() {
  return readNumber(_command, kGetOutPlanWake, "out_plan_wake_interval", 5, out_plan_wake_interval);
}

void CheckIntervalCommand::readTriggerIntervals(const ReplyMap& map) {
  const std::pair<const char*, std::optional<int64_t>*> fields[] = {
      {"trigger_interval", &triggerInterval},
      {"trigger_interval_high", &triggerIntervalHigh},
      {"trigger_interval_middle", &triggerIntervalMiddle},
      {"trigger_interval_low", &triggerIntervalLow},
  };
  for (const auto& [key, field] : fields)
    if (map.contains(key)) *field = numberIn(map, key, kCheck);  // absent when not a number
}

QCoro::Task<bool> CheckIntervalCommand::getCheckInterval() {
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kGetCheck);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!resultIsZero(map)) co_return false;
  sleepCheckIntervalSwitch = map->value("SleepCheckIntervalSwitch") == "1";
  lingerCheckIntervalSwitch = map->value("LingerCheckIntervalSwitch") == "1";
  if (const auto value = numberIn(*map, "SleepCheckIntervalDuration", kCheck)) sleepCheckIntervalDuration = *value;
  if (const auto value = numberIn(*map, "LingerCheckIntervalSDuration", kCheck)) lingerCheckIntervalDuration = *value;
  readTriggerIntervals(*map);
  logReply(kCheck, *map);
  co_return true;
}

QCoro::Task<bool> CheckIntervalCommand::setSleepCheckInterval(int on, int level, int duration) {
  return setOnly(_command, kSetCheck,
                 transCmdText(kSetCheck)
                     .add("humanDetection", level)
                     .add("SleepCheckIntervalSwitch", on)
                     .add("SleepCheckIntervalDuration", duration));
}

QCoro::Task<bool> CheckIntervalCommand::setLingerCheckInterval(int on, int level) {
  return setOnly(_command, kSetCheck,
                 transCmdText(kSetCheck)
                     .add("humanDetection", level)
                     .add("LingerCheckIntervalSwitch", on)
                     .add("LingerCheckIntervalSDuration", kLingerDuration));
}

QCoro::Task<bool> CheckIntervalCommand::setSleepCheckIntervalV2(int interval) {
  return setOnly(_command, kSetCheck, transCmdText(kSetCheck).add("trigger_interval", interval));
}

QCoro::Task<bool> CheckIntervalCommand::getCheckIntervalV3() {
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kGetCheckV3);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  supportSliderAdjustment = false;
  sliderSpacing.reset();
  triggerIntervalMax.reset();
  if (resultIsZero(map)) {
    readTriggerIntervals(*map);
    if (map->contains("support_slider_adjustment"))
      supportSliderAdjustment = numberIn(*map, "support_slider_adjustment", kCheck) == 1;
    if (map->contains("slider_spacing")) sliderSpacing = numberIn(*map, "slider_spacing", kCheck);
    if (map->contains("trigger_interval_max")) triggerIntervalMax = numberIn(*map, "trigger_interval_max", kCheck);
  }
  logReply(kCheck, *map);
  co_return resultIsZero(map);
}

QCoro::Task<bool> CheckIntervalCommand::setCheckIntervalV3(int interval) {
  return setOnly(_command, kSetCheckV3, transCmdText(kSetCheckV3).add("trigger_interval", interval));
}

QCoro::Task<bool> WorkModeV2Command::getSupportMode() {
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kGetWorkMode);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  const std::pair<const char*, int64_t*> plain[] = {
      {"sleep_level_low", &ecoToSleepBattery},   {"sleep_level_aov", &aovToSleepBattery},
      {"keep_level_long", &longModeThreshold},   {"sleep_level_long", &longToSleepBattery},
      {"sleep_level_smart", &smartModeThreshold},
  };
  if (const auto value = numberIn(*map, "support_mode", kWorkMode)) supportMode = *value;
  if (const auto value = numberIn(*map, "work_mode", kWorkMode)) currWorkMode = *value;
  for (const auto& [key, field] : plain)
    if (const auto value = numberIn(*map, key, kWorkMode)) *field = *value;
  if (const auto value = numberIn(*map, "not_support_work_mode_plan", kWorkMode))
    supportWorkModePlan = *value == 1 ? 0 : 1;
  logReply(kWorkMode, *map);
  co_return resultIsZero(map);
}

QCoro::Task<bool> WorkModeV2Command::controlWorkMode(int workMode) {
  return setOnly(_command, kSetWorkMode, transCmdText(kSetWorkMode).add("work_mode", workMode));
}

QCoro::Task<bool> ContinuePowerSwitchCommand::getContinuePowerSwitch() {
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kGetPowerSwitch);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!resultIsZero(map)) co_return false;
  if (const auto value = numberOr(*map, "power_off", 0, "ContinuePowerSwitchCommand")) continuePowerSwitch = *value;
  co_return true;
}

}  // namespace device
