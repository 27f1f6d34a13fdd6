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

// A "0" result without "lowPower" is worth a line: the device answered but said nothing.
void warnWithoutLowPower(const ReplyMap& map) {
  if (map.value("result") == "0" && !map.contains("lowPower"))
    KQLog::warn("PowerCommand: a successful reply without \"lowPower\"", "DeviceRecord");
}

}  // namespace

QCoro::Task<bool> PowerCommand::getPowerMode() {
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kGetPower);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  warnWithoutLowPower(*map);
  co_return readPowerMode(*map);
}

QCoro::Task<bool> PowerCommand::controlPower(PowerMode mode, int aovSwitch) {
  auto self = core::guard(&_command);
  auto pending =
      requestTransCmd(_command, kSetPower, transCmdText(kSetPower).add("lowPower", lowPowerText(mode)).add("AOV_mode_enable", aovSwitch));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  warnWithoutLowPower(*map);
  co_return readLowPower(*map);
}

QCoro::Task<bool> PowerCommand::getSmartElectricitySleep() {
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kGetSmartSleep);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!resultIsZero(map)) co_return false;
  readSmartSleep(*map);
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

QCoro::Task<bool> CheckIntervalCommand::getCheckInterval() {
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kGetCheck);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!resultIsZero(map)) co_return false;
  readCheckInterval(*map);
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
  readCheckIntervalV3(*map);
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
  readSupportMode(*map);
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
