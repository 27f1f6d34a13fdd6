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

bool isOne(const ReplyMap& map, const char* name) { return map.value(name) == "1"; }

}  // namespace

QCoro::Task<bool> LightCommand::controlLightMode(int mode) {
  auto pending = send(_command, kLightSet, mode);
  const auto map = co_await std::move(pending);
  if (!resultIsZero(map)) co_return false;
  const auto value = parseInt(map->value("lightMode"));
  if (!value) {
    // A reply that cannot be read keeps the field and fails the operation.
    logBadValue("LightCommand", "lightMode", map->value("lightMode"));
    co_return false;
  }
  lightMode = *value;
  co_return true;
}

QCoro::Task<bool> LightCommand::getLightSirenMode() {
  auto pending = send(_command, kModesRead, std::nullopt);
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

QCoro::Task<bool> RedBlueLightCommand::controlRedBlueLightMode(int mode) {
  auto pending = send(_command, kRedBlueSet, mode);
  const auto map = co_await std::move(pending);
  if (!resultIsZero(map)) co_return false;
  redBlueMode = isOne(*map, "alarmLedMode");
  co_return true;
}

QCoro::Task<bool> RedBlueLightCommand::getRedBlueLightMode() {
  auto pending = send(_command, kModesRead, std::nullopt);
  const auto map = co_await std::move(pending);
  if (!resultIsZero(map)) co_return false;
  redBlueMode = isOne(*map, "alarmLedMode");
  co_return true;
}

QCoro::Task<bool> SirenCommand::controlSirenMode(bool on) {
  auto pending = send(_command, kSirenSet, on ? 1 : 0);
  const auto map = co_await std::move(pending);
  if (!resultIsZero(map)) co_return false;
  sirenMode = isOne(*map, "sirenMode");
  co_return true;
}

QCoro::Task<bool> SirenCommand::getLightSirenMode() {
  auto pending = send(_command, kModesRead, std::nullopt);
  const auto map = co_await std::move(pending);
  if (!resultIsZero(map)) co_return false;
  sirenMode = isOne(*map, "sirenMode");
  co_return true;
}

QCoro::Task<bool> SirenCommand::controlSiren() {
  auto pending = send(_command, kSirenStop, 0);
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> LedCommand::controlLed(bool hide) {
  auto pending = send(_command, kLedSet, hide ? 1 : 0);
  const auto map = co_await std::move(pending);
  if (!resultIsZero(map)) co_return false;
  hideLed = isOne(*map, "hide_led_disable");
  co_return true;
}

QCoro::Task<bool> LedCommand::getLedState() {
  auto pending = send(_command, kLedRead, std::nullopt);
  const auto map = co_await std::move(pending);
  if (!resultIsZero(map)) co_return false;
  hideLed = isOne(*map, "hide_led_disable");
  co_return true;
}

}  // namespace device
