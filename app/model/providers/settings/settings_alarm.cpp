// DeviceSettingProvider: alarm outputs and areas: the alarm family of the device
// (PIR 0, motion 1) with push, clip and sensitivity, the siren and red-blue light, the
// detection zones, the PIR range and the privacy position.
#include <array>

#include "device/commands/camera_command.h"
#include "device/commands/control/ptz_command.h"
#include "device/commands/detect/alarm_command.h"
#include "device/commands/detect/plan_command.h"
#include "device/commands/light_commands.h"
#include "device/records/record_values.h"
#include "logging/kq_log.h"
#include "model/providers/settings/detection_levels.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/settings_motion_params.h"
#include "model/providers/settings/setting_call.h"
#include "model/providers/settings/settings_family_helpers.h"

namespace model {

namespace settings_alarm {

constexpr int64_t kPir = 0;
constexpr int64_t kMotion = 1;
// A zone row the device did not send detects in every cell (22 cells).
constexpr int64_t kWholeRow = 0x3fffff;
constexpr size_t kZoneRows = 18;

struct ZoneKind {
  int readCode;
  const char* prefix;
};
constexpr std::array<ZoneKind, 5> kZoneKinds{{{1, "md_"}, {3, "pd_"}, {5, "depart_"}, {7, "face_detect_"}, {9, "face_recognition_"}}};

const char* zonePrefixOf(int64_t readCode) {
  for (const auto& kind : kZoneKinds) {
    if (kind.readCode == readCode) return kind.prefix;
  }
  return nullptr;
}



}  // namespace settings_alarm

using namespace settings_alarm;

QCoro::Task<bool> DeviceSettingProvider::do_alarmStatus(ModelPtr model) {
  const auto family = model->alarmType.value();
  if (family == kMotion) {
    const auto params = co_await settings::motionParams(model, _isBKType(*model));
    const auto* motion = params && params->alarmMotionParam ? &*params->alarmMotionParam : nullptr;
    model->alarmStatus.set(motion && motion->alarm_motion_armed == "1");
    model->alarmLevel.set(motion ? settings::motionLevelOfSensitivity(settings::numberOf(motion->alarm_motion_sensitivity)) : 0);
    const auto duration = motion ? device::parseWholeNumber(motion->cloudVideoDuration) : std::nullopt;
    model->alarmTime.set(duration.value_or(-1));
    co_return false;
  }
  if (family != kPir) co_return false;
  const int window = _isBKType(*model) ? 2 : 1;
  auto pending = settings::callFamily<device::AlarmCommand>(
      model, [window](device::AlarmCommand& alarm) { return alarm.getAlarmParam(window); },
      [](device::AlarmCommand& alarm, DeviceModel& m) {
        m.alarmStatus.set(alarm.pirPushEnable);
        m.alarmVideoType.set(alarm.pirPushVideoEnable);
        m.alarmLevel.set(alarm.pirLevel ? std::optional<int64_t>(*alarm.pirLevel) : std::nullopt);
        m.alarmTime.set(alarm.pirCloudVideoDuration.value_or(-1));
        m.autoRecordMode.set(alarm.autoRecordVideoMode.value_or(0));
      });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_ControlAlarmPush(ModelPtr model) {
  const auto family = model->alarmType.value();
  const auto level = model->alarmLevel.value();
  if (family == kPir) {
    if (!level) co_return settings::missingValue(*model, "ControlAlarmPush", "alarmLevel");
    const auto time = model->alarmTime.value();
    const auto clip = time ? std::optional<int>(static_cast<int>(*time)) : std::nullopt;
    const int mode = static_cast<int>(model->autoRecordMode.value());
    auto pending = settings::callFamily<device::AlarmCommand>(
        model, [clip, mode](device::AlarmCommand& alarm) { return alarm.setPriPush(clip, true, std::nullopt, mode); });
    (void)co_await std::move(pending);
    auto pending2 = settings::callFamily<device::AlarmCommand>(
        model, [level](device::AlarmCommand& alarm) { return alarm.setPriDetection(static_cast<int>(*level)); });
    const bool ok = co_await std::move(pending2);
    // The page's switch returns to where it was.
    if (!ok) model->alarmLevel.set(*level == 0 ? 2 : 0);
    co_return ok;
  }
  if (family == kMotion) {
    const auto setting = settings::alarmPushSettingOfLevel(level);
    const int clip = static_cast<int>(model->alarmTime.value().value_or(-1));
    auto pending3 = settings::callFamily<device::AlarmCommand>(model, [setting, clip](device::AlarmCommand& alarm) {
      return alarm.setAlarmMotionDetection(setting.armed, static_cast<int>(setting.sensitivity), clip);
    });
    co_return co_await std::move(pending3);
  }
  KQLog::warn("ControlAlarmPush of " + model->id + ": no alarm family; nothing sent");
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_alarmLever(ModelPtr model) {
  const auto family = model->alarmType.value();
  const auto level = model->alarmLevel.value();
  if (family == kPir) {
    if (!level) co_return settings::missingValue(*model, "alarmLever", "alarmLevel");
    auto pending = settings::callFamily<device::AlarmCommand>(
        model, [level](device::AlarmCommand& alarm) { return alarm.setPriDetection(static_cast<int>(*level)); });
    co_return co_await std::move(pending);
  }
  if (family != kMotion) co_return false;
  // As the push table, but level 0 switches off with 5.
  auto setting = settings::alarmPushSettingOfLevel(level);
  if (level == 0) setting.sensitivity = 5;
  auto pending2 = settings::callFamily<device::AlarmCommand>(model, [setting](device::AlarmCommand& alarm) {
    return alarm.setAlarmMotionDetection(setting.armed, static_cast<int>(setting.sensitivity));  // the session's clip length
  });
  co_return co_await std::move(pending2);
}

QCoro::Task<bool> DeviceSettingProvider::do_ControlAlarmVideoType(ModelPtr model) {
  const auto time = model->alarmTime.value();
  const auto clip = time ? std::optional<int>(static_cast<int>(*time)) : std::nullopt;
  const auto video = model->alarmVideoType.value();
  auto pending = settings::callFamily<device::AlarmCommand>(
      model, [clip, video](device::AlarmCommand& alarm) { return alarm.setPriPush(clip, std::nullopt, video); });
  const bool ok = co_await std::move(pending);
  if (!ok && video) model->alarmVideoType.set(!*video);
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::do_getSirenMode(ModelPtr model) {
  co_return co_await settings::cameraFeatureCall(
      model, "getSirenMode", &device::CameraCommand::sirenCommand,
      [](device::SirenCommand& siren) { return siren.getLightSirenMode(); },
      [](const device::SirenCommand& siren, DeviceModel& m) { m.alarmSirenMode.set(siren.sirenMode); });
}

QCoro::Task<bool> DeviceSettingProvider::do_controlSirenMode(ModelPtr model) {
  const auto mode = model->alarmSirenMode.value();
  if (!mode) co_return settings::missingValue(*model, "controlSirenMode", "alarmSirenMode");
  auto pending = settings::cameraFeatureCall(
      model, "controlSirenMode", &device::CameraCommand::sirenCommand,
      [on = *mode](device::SirenCommand& siren) { return siren.controlSirenMode(on); },
      [](const device::SirenCommand& siren, DeviceModel& m) { m.alarmSirenMode.set(siren.sirenMode); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getRedBlueLightMode(ModelPtr model) {
  auto* light = settings::cameraFeatureOf(*model, &device::CameraCommand::redBlueLightCommand);
  if (!light) {
    model->redBlueMode.set(false);
    co_return false;
  }
  const bool ok = co_await light->getRedBlueLightMode();
  auto* after = settings::cameraFeatureOf(*model, &device::CameraCommand::redBlueLightCommand);
  model->redBlueMode.set(after && after->redBlueMode);
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::do_controlRedBlueLightMode(ModelPtr model) {
  auto* light = settings::cameraFeatureOf(*model, &device::CameraCommand::redBlueLightCommand);
  const auto mode = model->redBlueMode.value();
  if (!light) {
    model->redBlueMode.set(false);
    co_return false;
  }
  if (!mode) co_return settings::missingValue(*model, "controlRedBlueLightMode", "redBlueMode");
  const bool ok = co_await light->controlRedBlueLightMode(*mode ? 1 : 0);
  auto* after = settings::cameraFeatureOf(*model, &device::CameraCommand::redBlueLightCommand);
  model->redBlueMode.set(after && after->redBlueMode);
  co_return ok;
}

QCoro::Task<IntList> DeviceSettingProvider::do_getAlarmCustomeZone(ModelPtr model, int64_t a, int64_t b) {
  const char* prefix = zonePrefixOf(a);
  if (!prefix) co_return IntList();
  auto pending = settings::callFamily<device::PlanCommand>(
      model, [a, b](device::PlanCommand& plans) { return plans.getAlarmCustomeZone(static_cast<int>(a), static_cast<int>(b)); });
  const bool ok = co_await std::move(pending);
  auto ref = settings::deviceOf(*model);
  auto* plans = ref ? ref->session->layer<device::PlanCommand>() : nullptr;
  if (!ok || !plans) co_return IntList();
  IntList rows;
  for (size_t row = 0; row < kZoneRows; ++row) {
    const auto* text = plans->customeZoneData ? plans->customeZoneData->find(std::string(prefix) + "reign" + std::to_string(row))
                                              : nullptr;
    // A row the device did not send is the whole row, as the grid format counts it, so
    // saving an untouched area keeps it.
    if (!text || text->empty()) {
      rows.push_back(kWholeRow);
      continue;
    }
    // A word that is no number is a read that cannot be taken: no rows, as for a failed
    // read, so that nothing the camera did not report is ever written back.
    const auto word = device::parseWholeNumber(*text);
    if (!word) co_return IntList();
    rows.push_back(*word);
  }
  co_return rows;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAlarmCustomeZone(ModelPtr model, IntList zone, int64_t a, int64_t b) {
  auto pending = settings::callFamily<device::PlanCommand>(model, [rows = &zone, a, b](device::PlanCommand& plans) {
    return plans.setAlarmCustomeZone(static_cast<int>(a), *rows, static_cast<int>(b));
  });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getDetectionRange(ModelPtr model) {
  auto pending = settings::callFamily<device::AlarmCommand>(
      model, [](device::AlarmCommand& alarm) { return alarm.getDetectionRange(); });
  const bool ok = co_await std::move(pending);
  auto ref = settings::deviceOf(*model);
  if (auto* alarm = ref ? ref->session->layer<device::AlarmCommand>() : nullptr) {
    model->detectionRange.set(alarm->distanceAdjust ? std::optional<int64_t>(*alarm->distanceAdjust) : std::nullopt);
    model->humanSwitch.set(alarm->humanoidDetection == 1);
  }
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::do_setDetectionRange(ModelPtr model, int64_t value) {
  auto pending = settings::callFamily<device::AlarmCommand>(
      model, [value](device::AlarmCommand& alarm) { return alarm.setDetectionRange(static_cast<int>(value)); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_controlPrivacyPosStatus(ModelPtr model, Json value) {
  const bool on = value.is_boolean() ? value.get<bool>() : value.is_number() && value.get<double>() != 0;
  auto pending = settings::callFamily<device::PrivacyPositionCommand>(
      model, [on](device::PrivacyPositionCommand& privacy) { return privacy.controlPrivacyPosStatus(on); });
  co_return co_await std::move(pending);
}

}  // namespace model
