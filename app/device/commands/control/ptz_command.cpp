/*
 * Builds the request texts for motor moves, presets, zoom, cruise lines and the privacy position,
 * and sends them through the camera. Motor and sensor guard requests finish once the write is
 * done, while zoom, cruise and privacy requests wait for a matching reply. Operations that store a
 * reply take a guard on the camera before they suspend and check it before they touch a member.
 * Cruise and privacy plans share one read command and one format of numbered words, told apart by
 * mark and type.
 */
#include "device/commands/control/ptz_command.h"

#include <QCoroTask>

#include "core/coro.h"
#include "device/commands/control/control_request.h"
#include "logging/kq_log.h"

namespace device {
namespace {

// decoder_control.cgi command numbers, by MotorOperation.
constexpr int kMotorCommands[] = {0, 1, 2, 3, 4, 5, 6, 7, 22, 23, 25, 26, 27, 28, 29, 78, 79, 80};
// Catches a table that is longer or shorter than the enum, as long as startCircleLoop stays the
// last enumerator. It does not catch a wrong order, so a new operation needs its number at the
// same position in both.
static_assert(std::size(kMotorCommands) == static_cast<size_t>(MotorOperation::startCircleLoop) + 1);

constexpr int kPresetCount = 5;
// Set and go-to numbers interleave, which is why both step by 2: preset 4 is set with 38 and
// reached with 39. Delete numbers are consecutive, 62 to 66.
constexpr int kSetPresetBase = 30;     // 30 + 2i
constexpr int kToPresetBase = 31;      // 31 + 2i
constexpr int kDeletePresetBase = 62;  // 62 + i
constexpr int kSensorGuardMaxPreset = 16;

constexpr TransCmdId kCruisePoints{2161, 0};
constexpr TransCmdId kCruiseLine{2160, 0};
constexpr TransCmdId kCruisePlanSet{2017, 10};
// Reads both the cruise plan and the privacy plan; the "mark" and "type" fields say which one is
// wanted.
constexpr TransCmdId kPlanRead{2017, 11};
constexpr TransCmdId kPrivacyStatus{2013, 1};
constexpr TransCmdId kPrivacyPlanSet{2017, 6};

constexpr const char* kCruiseMark = "781698";
constexpr const char* kPrivacyMark = "212";
constexpr const char* kCruise = "PresetCruiseCommand";

CgiBuilder decoderText(int command) {
  CgiBuilder text("decoder_control.cgi");
  text.add("command", command);
  return text;
}

bool validPreset(int preset) { return preset >= 0 && preset < kPresetCount; }

// The first 21 words as "<name>1=" ... "<name>21="; false when fewer were given.
bool addPlan(CgiBuilder& text, const std::string& name, const std::vector<int>& plan) {
  // Checked before a word is added, so a short plan never leaves a half-filled text to be sent.
  // Words after the 21st are ignored.
  if (plan.size() < kPlanWords) {
    KQLog::warn(name + ": a plan of " + std::to_string(plan.size()) + " words, 21 needed; nothing sent");
    return false;
  }
  // Keys count from 1 while the vector counts from 0: plan[0] goes out as "privacy_plan1" when the
  // name is "privacy_plan".
  for (size_t i = 0; i < kPlanWords; ++i) text.add(name + std::to_string(i + 1), plan[i]);
  return true;
}

}  // namespace

// The one path to the device for moves, patrols and presets. Options left unset add no field, so a
// speed of 5 on motor 1 sends command, onestep, motor_speed and channel, in that order.
QCoro::Task<bool> MotorCommand::send(int command, std::optional<MoveOptions> options) {
  CgiBuilder text = decoderText(command);
  text.add("onestep", 0);
  if (options) {
    if (options->binocular) text.add("curr_binocular", *options->binocular);
    if (options->speed) text.add("motor_speed", *options->speed);
    if (options->motor != 0) text.add("channel", options->motor);
  }
  const auto built = text.build();
  if (!built) co_return false;
  // The built text is a local of the coroutine, so it outlives the suspended write. Nothing of
  // this object is read after the await, so no guard is taken.
  auto writing = _command.writeCgi(*built);
  const bool ok = co_await std::move(writing);
  co_return ok;
}

// Not a coroutine itself: it looks the number up at once and hands back the task of send. The
// operation's enum value is the table index.
QCoro::Task<bool> MotorCommand::move(MotorOperation operation, MoveOptions options) {
  return send(kMotorCommands[static_cast<size_t>(operation)], std::move(options));
}

QCoro::Task<bool> MotorCommand::startUp(MoveOptions options) { return move(MotorOperation::startUp, std::move(options)); }
// A stop names only the motor; lens and speed stay unset and are not sent.
QCoro::Task<bool> MotorCommand::stopUp(int motor) { return move(MotorOperation::stopUp, {.motor = motor}); }
QCoro::Task<bool> MotorCommand::startDown(MoveOptions options) {
  return move(MotorOperation::startDown, std::move(options));
}
QCoro::Task<bool> MotorCommand::stopDown(int motor) { return move(MotorOperation::stopDown, {.motor = motor}); }
QCoro::Task<bool> MotorCommand::startLeft(MoveOptions options) {
  return move(MotorOperation::startLeft, std::move(options));
}
QCoro::Task<bool> MotorCommand::stopLeft(int motor) { return move(MotorOperation::stopLeft, {.motor = motor}); }
QCoro::Task<bool> MotorCommand::startRight(MoveOptions options) {
  return move(MotorOperation::startRight, std::move(options));
}
QCoro::Task<bool> MotorCommand::stopRight(int motor) { return move(MotorOperation::stopRight, {.motor = motor}); }

QCoro::Task<bool> MotorCommand::run(MotorOperation operation) {
  // No options at all, so the text holds just the command and "onestep".
  return send(kMotorCommands[static_cast<size_t>(operation)], std::nullopt);
}

QCoro::Task<bool> MotorCommand::setPresetLocation(int preset) {
  // This function returns a task without being a coroutine, so a refusal has to be a task too; the
  // small lambda, called on the spot, supplies one that yields false.
  if (!validPreset(preset)) return []() -> QCoro::Task<bool> { co_return false; }();
  // Preset 3 gives 30 + 6 = 36; toPresetLocation would send 37 for it and deletePresetLocation 65.
  return send(kSetPresetBase + 2 * preset, std::nullopt);
}
QCoro::Task<bool> MotorCommand::toPresetLocation(int preset) {
  if (!validPreset(preset)) return []() -> QCoro::Task<bool> { co_return false; }();
  return send(kToPresetBase + 2 * preset, std::nullopt);
}
QCoro::Task<bool> MotorCommand::deletePresetLocation(int preset) {
  if (!validPreset(preset)) return []() -> QCoro::Task<bool> { co_return false; }();
  return send(kDeletePresetBase + preset, std::nullopt);
}

QCoro::Task<bool> MotorCommand::configCameraSensorGuard(int preset) {
  // Both ends are allowed, 0 and 16, a wider range than the one validPreset accepts for the motor
  // presets.
  if (preset < 0 || preset > kSensorGuardMaxPreset) co_return false;
  auto text = CgiBuilder("set_sensor_preset.cgi").add("sensorid", 255).add("presetid", preset).build();
  auto writing = _command.writeCgi(*text);
  const bool ok = co_await std::move(writing);
  co_return ok;
}

// True as soon as a reply map arrives; its "result" is not looked at, so a refusal by the device
// also counts as true.
QCoro::Task<bool> MultipleZoomCommand::zoom(std::optional<std::string> text) {
  auto pending = requestMap(_command, std::move(text), replyIdIs(kZoomReplyId));
  const auto map = co_await std::move(pending);
  co_return map.has_value();
}

QCoro::Task<bool> MultipleZoomCommand::multipleZoomCommand(int level) {
  return zoom(decoderText(84).add("param", level).build());
}
QCoro::Task<bool> MultipleZoomCommand::multipleZoom4XCommand(int level) {
  // The level is part of the command number here instead of a "param" field: level 5 sends command
  // 25.
  return zoom(decoderText(level + 20).add("onestep", 0).build());
}
QCoro::Task<bool> MultipleZoomCommand::multipleZoom18XCommand(int command) {
  return zoom(decoderText(command).add("speed", 255).build());
}
// Sends the same command number as the start; only the speed differs, 1 instead of 255.
QCoro::Task<bool> MultipleZoomCommand::stopMultipleZoom18XCommand(int command) {
  return zoom(decoderText(command).add("speed", 1).build());
}

QCoro::Task<bool> PresetCruiseCommand::getPresetCruiseLinePoints() {
  // Taken before the request because the reply is stored in a member: if the camera goes away
  // during the wait, the check after the await returns before this object is touched.
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kCruisePoints);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  // Stored whatever the verdict, so a reply with a result other than "0" replaces the data and
  // still answers false. With no reply the old data stays.
  presetCruiseLinePointsData = *map;
  co_return resultIsZero(map);
}

QCoro::Task<bool> PresetCruiseCommand::setPresetCruiseLine(std::vector<CruisePoint> points) {
  CgiBuilder text = transCmdText(kCruiseLine);
  text.add("sumPreset", static_cast<int64_t>(points.size()));
  // Points are numbered from 1 on the wire: points[0] becomes preset1_num, preset1_speed and
  // preset1_stoptime. An empty list sends only a "sumPreset" of 0.
  for (size_t k = 1; k <= points.size(); ++k) {
    const std::string name = "preset" + std::to_string(k);
    text.add(name + "_num", points[k - 1].num)
        .add(name + "_speed", points[k - 1].speed)
        .add(name + "_stoptime", points[k - 1].time);
  }
  auto pending = requestTransCmd(_command, kCruiseLine, std::move(text));
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> PresetCruiseCommand::getPresetCruiseLine() {
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kCruiseLine);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  // A reply without the count leaves both members alone. If the count is there but is not a
  // number, the map is replaced and sumPreset keeps its earlier value.
  if (map->contains("sumPreset")) {
    presetCruiseLineData = *map;
    if (const auto value = numberIn(*map, "sumPreset", kCruise)) sumPreset = *value;
  }
  co_return resultIsZero(map);
}

QCoro::Task<bool> PresetCruiseCommand::setPresetCruisePlan(std::vector<int> plan) {
  CgiBuilder text = transCmdText(kCruisePlanSet);
  text.add("mark", kCruiseMark);
  if (!addPlan(text, "preset_cruise_plan", plan)) co_return false;
  text.add("preset_cruise_plan_enable", 0);
  auto pending = requestTransCmd(_command, kCruisePlanSet, std::move(text));
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> PresetCruiseCommand::getPresetCruisePlan() {
  auto self = core::guard(&_command);
  // The type repeats the second number of kCruisePlanSet, 10; the privacy plan does the same with
  // 6.
  auto pending = requestTransCmd(_command, kPlanRead,
                                 transCmdText(kPlanRead).add("mark", kCruiseMark).add("type", 10).add("status", 0));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  if (map->contains("preset_cruise_plan_enable")) {
    presetCruisePlanData = *map;
    if (const auto value = numberIn(*map, "preset_cruise_plan_enable", kCruise)) presetCruisePlanEnable = *value;
  }
  co_return resultIsZero(map);
}

QCoro::Task<bool> PrivacyPositionCommand::controlPrivacyPosStatus(bool on) {
  // The off value is 3, not 0.
  auto pending = requestTransCmd(_command, kPrivacyStatus, transCmdText(kPrivacyStatus).add("posturn", on ? 1 : 3));
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> PrivacyPositionCommand::setPrivacyPlan(int enable, std::vector<int> plan) {
  CgiBuilder text = transCmdText(kPrivacyPlanSet);
  text.add("mark", kPrivacyMark);
  if (!addPlan(text, "privacy_plan", plan)) co_return false;
  text.add("privacy_plan_enable", enable);
  auto pending = requestTransCmd(_command, kPrivacyPlanSet, std::move(text));
  const auto map = co_await std::move(pending);
  co_return map && (map->value("status") == "0" || map->value("result") == "0");
}

QCoro::Task<bool> PrivacyPositionCommand::getPrivacyPlan() {
  auto self = core::guard(&_command);
  auto text = transCmdText(kPlanRead).add("mark", kPrivacyMark).add("type", 6).build();
  // The reply filter is also given "type=6;", since the command number alone does not tell a
  // privacy plan from a cruise plan.
  auto pending = requestMap(_command, std::move(text), transCmdReply(kPlanRead, "type=6;"));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  if (map->contains("privacy_plan_enable")) privacyPlanData = *map;
  co_return resultIsZero(map);
}

}  // namespace device
