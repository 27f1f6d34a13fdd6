#include "device/commands/light_commands.h"

#include <QCoroTask>
#include <string>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/command_request.h"
#include "device/records/record_values.h"

namespace device {
namespace {

struct TransCmd {
  int cmd;
  int command;
  const char* extra;  // "name=" of the value that follows, or empty
};

constexpr TransCmd kLightSet{2108, 1, "lightMode="};
constexpr TransCmd kRedBlueSet{2108, 1, "alarmLedMode="};
constexpr TransCmd kSirenSet{2108, 1, "sirenMode="};
constexpr TransCmd kModesRead{2108, 0, ""};
constexpr TransCmd kSirenStop{2109, 0, "siren="};
constexpr TransCmd kLedSet{2125, 0, "hide_led_disable="};
constexpr TransCmd kLedRead{2125, 1, ""};

// "trans_cmd_string.cgi?cmd=N&command=M&" and the value, and its reply map.
QCoro::Task<std::optional<ReplyMap>> send(CameraDevice& device, TransCmd which, std::optional<int> value) {
  std::string text = "trans_cmd_string.cgi?cmd=" + std::to_string(which.cmd) +
                     "&command=" + std::to_string(which.command) + "&";
  if (value) text += std::string(which.extra) + std::to_string(*value) + "&";
  auto filter = transCmdFilter("cmd=" + std::to_string(which.cmd) + ";", "command=" + std::to_string(which.command) + ";");
  return requestMap(device, std::move(text), std::move(filter));
}

// Sends the request; on "result" "0" the flag takes whether the reply's `name` is "1"
// (false when the reply lacks it). The answer is whether "result" was "0".
QCoro::Task<bool> updateFlag(CameraDevice& device, TransCmd which, std::optional<int> value, bool& flag,
                             const char* name) {
  auto pending = send(device, which, value);
  const auto map = co_await std::move(pending);
  if (!resultIsZero(map)) co_return false;  // also when the session went away meanwhile
  flag = map->value(name) == "1";
  co_return true;
}

}  // namespace

// A white-light reply whose "lightMode" is missing or not a whole number fails and
// keeps the field.
QCoro::Task<bool> LightCommand::updateLightMode(std::optional<int> mode) {
  auto pending = send(_command, mode ? kLightSet : kModesRead, mode);
  const auto map = co_await std::move(pending);
  if (!resultIsZero(map)) co_return false;
  const auto value = parseInt(map->value("lightMode"));
  if (!value) {
    logBadValue("LightCommand", "lightMode", map->value("lightMode"));
    co_return false;
  }
  lightMode = *value;
  co_return true;
}

QCoro::Task<bool> LightCommand::controlLightMode(int mode) { return updateLightMode(mode); }
QCoro::Task<bool> LightCommand::getLightSirenMode() { return updateLightMode(std::nullopt); }

QCoro::Task<bool> RedBlueLightCommand::controlRedBlueLightMode(int mode) {
  return updateFlag(_command, kRedBlueSet, mode, redBlueMode, "alarmLedMode");
}
QCoro::Task<bool> RedBlueLightCommand::getRedBlueLightMode() {
  return updateFlag(_command, kModesRead, std::nullopt, redBlueMode, "alarmLedMode");
}

QCoro::Task<bool> SirenCommand::controlSirenMode(bool on) {
  return updateFlag(_command, kSirenSet, on ? 1 : 0, sirenMode, "sirenMode");
}
QCoro::Task<bool> SirenCommand::getLightSirenMode() {
  return updateFlag(_command, kModesRead, std::nullopt, sirenMode, "sirenMode");
}

QCoro::Task<bool> SirenCommand::controlSiren() {
  auto pending = send(_command, kSirenStop, 0);
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> LedCommand::controlLed(bool hide) {
  return updateFlag(_command, kLedSet, hide ? 1 : 0, hideLed, "hide_led_disable");
}
QCoro::Task<bool> LedCommand::getLedState() {
  return updateFlag(_command, kLedRead, std::nullopt, hideLed, "hide_led_disable");
}

}  // namespace device
