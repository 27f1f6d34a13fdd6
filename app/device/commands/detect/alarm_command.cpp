#include "device/commands/detect/alarm_command.h"

#include <QCoroTask>
#include <string>
#include <tuple>

#include "core/clock.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/command_request.h"
#include "device/commands/detect/detect_request.h"
#include "device/records/record_values.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr int kSetAlarmReplyId = 0x600C;
constexpr int kAlarmCmd = 2106;
constexpr int kDetectionRead = 3;
constexpr int kDetectionWrite = 4;
constexpr int kAlarmParamRead = 8;
constexpr int kPushWrite = 9;
constexpr int kReadMark = 12345678;
constexpr int kWriteMark = 123456789;
constexpr const char* kAlarmRecord = "AlarmCommand";

constexpr const char* kScheduleSlots[] = {
    "schedule_sun_0", "schedule_sun_1", "schedule_sun_2", "schedule_mon_0", "schedule_mon_1", "schedule_mon_2",
    "schedule_tue_0", "schedule_tue_1", "schedule_tue_2", "schedule_wed_0", "schedule_wed_1", "schedule_wed_2",
    "schedule_thu_0", "schedule_thu_1", "schedule_thu_2", "schedule_fri_0", "schedule_fri_1", "schedule_fri_2",
    "schedule_sat_0", "schedule_sat_1", "schedule_sat_2",
};
constexpr int kDefensePlans = 21;

// A value as the reply carries it: none when it is absent (a writer then has nothing to
// send back), none and logged when it is not a whole number.
std::optional<int> reported(const ReplyMap& map, std::string_view name) {
  bool bad = false;
  const std::optional<int> value = detect::carriedNumber(map, name, &bad);
  if (bad) KQLog::warn("\"" + std::string(name) + "\" is not a whole number: " + map.value(std::string(name)), kAlarmRecord);
  return value;
}

// A switch as the reply carries it ("1" on); none when absent.
std::optional<bool> reportedSwitch(const ReplyMap& map, const char* name) {
  if (!map.contains(name)) return std::nullopt;
  return map.value(name) == "1";
}

}  // namespace

QCoro::Task<bool> AlarmCommand::setAlarmMotionDetection(bool armed, int motionSensitivity,
                                                        std::optional<int> videoDuration) {
  const int duration = videoDuration.value_or(pirCloudVideoDuration.value_or(-1));
  const int slotValue = armed ? -1 : 0;
  CgiBuilder builder("set_alarm.cgi");
  builder.add("enable_alarm_audio", 0).add("motion_armed", armed ? 1 : 0).add("motion_sensitivity", motionSensitivity);
  if (duration != -1) builder.add("CloudVideoDuration", duration);
  builder.add("input_armed", 1).add("ioin_level", 0).add("iolinkage", 0).add("ioout_level", 0).add("preset", 0);
  builder.add("mail", 0).add("snapshot", 1).add("record", 1).add("upload_interval", 0).add("schedule_enable", 1);
  for (const char* slot : kScheduleSlots) builder.add(slot, slotValue);
  for (int plan = 1; plan <= kDefensePlans; ++plan) builder.add("defense_plan" + std::to_string(plan), 0);
  auto self = core::guard(&session());
  auto pending = detect::request(session(), builder.build(), replyIdIs(kSetAlarmReplyId));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  pirCloudVideoDuration = duration;
  co_return detect::resultZero(*map);
}

QCoro::Task<bool> AlarmCommand::getPirDetection() {
  auto text = detect::transCmd(kAlarmCmd, kDetectionRead).add("mark", kReadMark).build();
  auto self = core::guard(&session());
  auto pending = detect::request(session(), std::move(text), detect::transReply(kAlarmCmd, kDetectionRead));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  // The four fields follow the reply whatever its "result" says; a value it left out is
  // not known afterwards.
  pirDetection = pirLevel = reported(*map, "humanDetection");
  distanceAdjust = reported(*map, "DistanceAdjust");
  humanoidDetection = reported(*map, "HumanoidDetection");
  co_return detect::resultZero(*map);
}

QCoro::Task<bool> AlarmCommand::getDetectionRange() {
  auto self = core::guard(&session());
  auto pending = detect::request(session(), detect::transCmd(kAlarmCmd, kDetectionRead).build(),
                                 detect::transReply(kAlarmCmd, kDetectionRead));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !detect::resultZero(*map)) co_return false;
  distanceAdjust = reported(*map, "DistanceAdjust");
  pirLevel = reported(*map, "humanDetection");
  humanoidDetection = reported(*map, "HumanoidDetection");
  co_return true;
}

QCoro::Task<bool> AlarmCommand::setPriDetection(int level) {
  // The device takes the empty parameter before "mark" as it is.
  auto text = detect::transCmd(kAlarmCmd, kDetectionWrite).add("humanDetection", level).build();
  if (text) *text += "&mark=" + std::to_string(kWriteMark) + "&";
  auto self = core::guard(&session());
  auto pending = detect::request(session(), std::move(text), detect::transReply(kAlarmCmd, kDetectionWrite));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !detect::resultZero(*map)) co_return false;
  pirDetection = pirLevel = level;
  co_return true;
}

QCoro::Task<bool> AlarmCommand::knowDetectionValues(bool withDistance) {
  if (pirLevel && (distanceAdjust || !withDistance)) co_return true;
  auto self = core::guard(&session());
  auto reading = getDetectionRange();
  const bool ok = co_await std::move(reading);
  CORE_GUARD_OR_RETURN(self, false);
  const bool known = ok && pirLevel && (distanceAdjust || !withDistance);
  if (!known) KQLog::warn("the detection level or distance is not known (read failed or left out); nothing sent", kAlarmRecord);
  co_return known;
}

QCoro::Task<bool> AlarmCommand::setDetectionRange(int distance) {
  auto self = core::guard(&session());
  auto knowing = knowDetectionValues(false);
  const bool known = co_await std::move(knowing);
  CORE_GUARD_OR_RETURN(self, false);
  if (!known) co_return false;
  auto text = detect::transCmd(kAlarmCmd, kDetectionWrite)
                  .add("humanDetection", *pirLevel)
                  .add("DistanceAdjust", distance)
                  .build();
  auto pending = detect::request(session(), std::move(text), detect::transReply(kAlarmCmd, kDetectionWrite));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !detect::resultZero(*map)) co_return false;
  distanceAdjust = distance;
  co_return true;
}

QCoro::Task<bool> AlarmCommand::setHuanoidDetection(int humanoidSwitch) {
  auto self = core::guard(&session());
  auto knowing = knowDetectionValues(true);
  const bool known = co_await std::move(knowing);
  CORE_GUARD_OR_RETURN(self, false);
  if (!known) co_return false;
  auto text = detect::transCmd(kAlarmCmd, kDetectionWrite)
                  .add("humanDetection", *pirLevel)
                  .add("DistanceAdjust", *distanceAdjust)
                  .add("HumanoidDetection", humanoidSwitch)
                  .build();
  auto pending = detect::request(session(), std::move(text), detect::transReply(kAlarmCmd, kDetectionWrite));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !detect::resultZero(*map)) co_return false;
  humanoidDetection = humanoidSwitch;
  co_return true;
}

QCoro::Task<bool> AlarmCommand::getAlarmParam(int minInterval) {
  const int64_t now = core::Clock::instance().nowMsSinceEpoch() / 1000;
  if ((_alarmParamTime != 0 && now - _alarmParamTime < minInterval) || _isAlarmParamLoading) co_return false;
  _isAlarmParamLoading = true;
  auto self = core::guard(&session());
  auto running = readAlarmParam();
  const bool ok = co_await std::move(running);
  CORE_GUARD_OR_RETURN(self, false);
  _isAlarmParamLoading = false;
  co_return ok;
}

// One run of getAlarmParam; stamps the run when it completes.
QCoro::Task<bool> AlarmCommand::readAlarmParam() {
  const int64_t started = core::Clock::instance().nowMsSinceEpoch() / 1000;
  auto self = core::guard(&session());
  auto pending = detect::request(session(), detect::transCmd(kAlarmCmd, kAlarmParamRead).build(),
                                 detect::transReply(kAlarmCmd, kAlarmParamRead));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  bool bad = false;
  const auto duration = detect::carriedNumber(*map, "CloudVideoDuration", &bad);
  const auto mode = detect::carriedNumber(*map, "autoRecordMode", &bad);
  if (bad) {
    KQLog::warn("getAlarmParam: \"CloudVideoDuration\" or \"autoRecordMode\" is not a whole number: " +
                    map->value("CloudVideoDuration") + ", " + map->value("autoRecordMode") + "; values kept",
                "AlarmCommand");
    co_return false;
  }
  pirPushEnable = reportedSwitch(*map, "pirPushSwitch");
  pirPushVideoEnable = reportedSwitch(*map, "pirPushSwitchVideo");
  pirCloudVideoDuration = duration.value_or(-1);
  autoRecordVideoMode = mode;
  auto detection = getPirDetection();
  co_await std::move(detection);
  CORE_GUARD_OR_RETURN(self, false);
  _alarmParamTime = started;
  co_return detect::resultZero(*map);
}

QCoro::Task<bool> AlarmCommand::setPriPush(std::optional<int> videoDuration, std::optional<bool> pushEnable,
                                           std::optional<bool> videoEnable, std::optional<int> autoRecordMode) {
  auto self = core::guard(&session());
  const auto unknown = [&] {
    return (!pushEnable && !pirPushEnable) || (!videoEnable && !pirPushVideoEnable) ||
           (!videoDuration && !pirCloudVideoDuration);
  };
  if (unknown() || (!autoRecordMode && !autoRecordVideoMode)) {
    // What the caller leaves open is sent as the device has it, never as a guess. A
    // refused read fills the fields all the same (as getAlarmParam keeps them): they
    // are taken back, so that a later write reads again.
    const auto known = std::tuple(pirPushEnable, pirPushVideoEnable, pirCloudVideoDuration, autoRecordVideoMode);
    auto reading = readAlarmParam();
    const bool read = co_await std::move(reading);
    CORE_GUARD_OR_RETURN(self, false);
    if (!read) {
      std::tie(pirPushEnable, pirPushVideoEnable, pirCloudVideoDuration, autoRecordVideoMode) = known;
      KQLog::warn("setPriPush: the alarm push settings could not be read; nothing sent", kAlarmRecord);
      co_return false;
    }
    // A switch the reply left out is not known: it is not sent as a guess.
    if (unknown()) {
      KQLog::warn("setPriPush: the device did not report its push switches; nothing sent", kAlarmRecord);
      co_return false;
    }
  }
  const bool push = pushEnable ? *pushEnable : *pirPushEnable;
  const bool video = videoEnable ? *videoEnable : *pirPushVideoEnable;
  const int duration = videoDuration.value_or(pirCloudVideoDuration.value_or(-1));
  const std::optional<int> mode = autoRecordMode ? autoRecordMode : autoRecordVideoMode;
  auto builder = detect::transCmd(kAlarmCmd, kPushWrite);
  builder.add("pirPushSwitch", push ? 1 : 0).add("pirPushSwitchVideo", video ? 1 : 0);
  // A recording mode the device never reported is left out with it.
  if (duration != -1) {
    builder.add("CloudVideoDuration", duration);
    if (mode) builder.add("autoRecordMode", *mode);
  }
  auto pending = detect::request(session(), builder.build(), detect::transReply(kAlarmCmd, kPushWrite));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !detect::resultZero(*map)) co_return false;
  pirPushEnable = push;
  pirPushVideoEnable = video;
  pirCloudVideoDuration = duration;
  autoRecordVideoMode = mode;
  co_return true;
}

QCoro::Task<bool> AlarmCommand::getHumanDetectionLevel() {
  auto text = detect::transCmd(detect::kHumanCmd, 1).add("mark", kWriteMark).build();
  auto self = core::guard(&session());
  auto pending = detect::request(session(), std::move(text), detect::transReply(detect::kHumanCmd, 1));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !detect::resultZero(*map)) co_return false;
  humanLevel = detect::numberOrZero(*map, "sensitive", kAlarmRecord);
  co_return true;
}

QCoro::Task<bool> AlarmCommand::setHumanDetectionLevel(int sensitivity) {
  auto text = detect::transCmd(detect::kHumanCmd, 0).add("sensitive", sensitivity).add("mark", kWriteMark).build();
  auto self = core::guard(&session());
  auto pending = detect::request(session(), std::move(text), detect::transReply(detect::kHumanCmd, 0));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !detect::resultZero(*map)) co_return false;
  humanLevel = sensitivity;
  co_return true;
}

}  // namespace device
