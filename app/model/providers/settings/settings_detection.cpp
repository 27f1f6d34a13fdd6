// DeviceSettingProvider: motion and human detection: motion switch and sensitivity,
// human sensitivity, humanoid detection of PIR cameras, and human tracking, framing
// and zoom (detection_levels.h holds the level tables).
#include "device/commands/detect/ai_command.h"
#include "device/commands/detect/ai_human_commands.h"
#include "device/commands/detect/alarm_command.h"
#include "device/commands/params_command.h"
#include "device/records/record_values.h"
#include "model/providers/settings/detection_levels.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/settings_motion_params.h"
#include "model/providers/settings/setting_call.h"

namespace model {

namespace settings_detection {

// The session's AI object of the given member; null without it.
template <typename Object>
Object* aiObjectOf(const DeviceModel& model, std::unique_ptr<Object> device::AICommand::*member) {
  auto ref = settings::deviceOf(model);
  auto* ai = ref ? ref->session->layer<device::AICommand>() : nullptr;
  return ai ? ((*ai).*member).get() : nullptr;
}

std::optional<int64_t> valueOrNone(bool present, int value) {
  return present ? std::optional<int64_t>(value) : std::nullopt;
}

}  // namespace settings_detection

using namespace settings_detection;

QCoro::Task<bool> DeviceSettingProvider::do_setMotionDetectionEnable(ModelPtr model, Json value) {
  const bool armed = value.is_boolean() ? value.get<bool>() : value.is_number() && value.get<double>() != 0;
  const auto level = model->alarmLevel.value();
  const int sensitivity = static_cast<int>(settings::motionSettingOfLevel(level).sensitivity);
  auto pending = settings::callFamily<device::AlarmCommand>(
      model, [armed, sensitivity](device::AlarmCommand& alarm) { return alarm.setAlarmMotionDetection(armed, sensitivity); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_setMotionSensitivityLevel(ModelPtr model) {
  const auto setting = settings::motionSettingOfLevel(model->alarmLevel.value());
  auto pending = settings::callFamily<device::AlarmCommand>(model, [setting](device::AlarmCommand& alarm) {
    return alarm.setAlarmMotionDetection(setting.armed, static_cast<int>(setting.sensitivity));
  });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getMotionSensitivityLevel(ModelPtr model) {
  if (model->alarmType.value() == 0) co_return false;
  const auto params = co_await settings::motionParams(model, _isBKType(*model));
  if (!params) co_return false;  // nothing read: the model keeps what it showed
  const auto* motion = params->alarmMotionParam ? &*params->alarmMotionParam : nullptr;
  model->alarmStatus.set(motion && motion->alarm_motion_armed == "1");
  model->alarmLevel.set(motion ? settings::motionLevelOfSensitivity(settings::numberOf(motion->alarm_motion_sensitivity)) : 0);
  co_return true;
}

QCoro::Task<bool> DeviceSettingProvider::do_setHumanSensitivityLevel(ModelPtr model, int64_t value) {
  auto pending = settings::callFamily<device::AlarmCommand>(
      model, [value](device::AlarmCommand& alarm) { return alarm.setHumanDetectionLevel(static_cast<int>(value)); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getHumanSensitivityLevel(ModelPtr model) {
  auto pending = settings::callFamily<device::AlarmCommand>(
      model, [](device::AlarmCommand& alarm) { return alarm.getHumanDetectionLevel(); },
      [](device::AlarmCommand& alarm, DeviceModel& m) {
        m.humanSensitLevel.set(settings::humanLevelSwapped(alarm.humanLevel.value_or(0)));
      });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_setHuanoidDetection(ModelPtr model, int64_t value) {
  auto pending = settings::callFamily<device::AlarmCommand>(
      model, [value](device::AlarmCommand& alarm) { return alarm.setHuanoidDetection(static_cast<int>(value)); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getHumanTracking(ModelPtr model) {
  auto* tracking = aiObjectOf(*model, &device::AICommand::humanTracking);
  if (!tracking) {
    model->humanTrack.set(std::nullopt);
    model->humanTrackStatus.set(std::nullopt);
    co_return false;
  }
  // The command object keeps one standing listener for the device's later tracking
  // reports and replaces it on every read, so the latest model is the one that follows.
  std::weak_ptr<DeviceModel> weak = model;
  auto pending = tracking->getHumanTracking([weak](int trackStatus) {
    if (auto live = weak.lock()) live->humanTrackStatus.set(trackStatus);
  });
  const bool ok = co_await std::move(pending);
  tracking = aiObjectOf(*model, &device::AICommand::humanTracking);
  model->humanTrack.set(tracking ? std::optional<int64_t>(tracking->humanTrackingEnable) : std::nullopt);
  model->humanTrackStatus.set(tracking ? std::optional<int64_t>(tracking->humanTrackStatus) : std::nullopt);
  co_return ok && tracking;
}

namespace settings_detection {

// Runs a switch command of an AI object and copies the object's kept value into the
// model whatever the outcome (empty without the object).
template <typename Object, typename Send, typename Kept>
QCoro::Task<bool> aiSwitch(ModelPtr model, std::unique_ptr<Object> device::AICommand::*member,
                           core::Rx<std::optional<int64_t>> DeviceModel::*field, Send send, Kept kept) {
  static_assert(std::is_trivially_destructible_v<Send> && std::is_trivially_destructible_v<Kept>,
                "capture only trivially destructible values");
  auto* object = aiObjectOf(*model, member);
  if (!object) {
    ((*model).*field).set(std::nullopt);
    co_return false;
  }
  const bool ok = co_await send(*object);
  object = aiObjectOf(*model, member);
  ((*model).*field).set(object ? std::optional<int64_t>(kept(*object)) : std::nullopt);
  co_return ok && object;
}

}  // namespace settings_detection

QCoro::Task<bool> DeviceSettingProvider::do_setHumanTracking(ModelPtr model, int64_t value) {
  auto pending = aiSwitch(
      model, &device::AICommand::humanTracking, &DeviceModel::humanTrack,
      [value](device::HumanTracking& tracking) { return tracking.setHumanTracking(static_cast<int>(value)); },
      [](const device::HumanTracking& tracking) { return tracking.humanTrackingEnable; });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getHumanFraming(ModelPtr model) {
  auto pending = aiSwitch(
      model, &device::AICommand::humanFraming, &DeviceModel::humanFrame,
      [](device::HumanFraming& framing) { return framing.getHumanFraming(); },
      [](const device::HumanFraming& framing) { return framing.humanFrameEnable; });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_setHumanFraming(ModelPtr model, int64_t value) {
  auto pending = aiSwitch(
      model, &device::AICommand::humanFraming, &DeviceModel::humanFrame,
      [value](device::HumanFraming& framing) { return framing.setHumanFraming(static_cast<int>(value)); },
      [](const device::HumanFraming& framing) { return framing.humanFrameEnable; });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getHumanZoom(ModelPtr model) {
  auto pending = aiSwitch(
      model, &device::AICommand::humanZoom, &DeviceModel::humanZoomStatus,
      [](device::HumanZoom& zoom) { return zoom.getHumanZoom(); },
      [](const device::HumanZoom& zoom) { return zoom.humanZoomEnable; });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_setHumanZoom(ModelPtr model, int64_t value) {
  auto pending = aiSwitch(
      model, &device::AICommand::humanZoom, &DeviceModel::humanZoomStatus,
      [value](device::HumanZoom& zoom) { return zoom.setHumanZoom(static_cast<int>(value)); },
      [](const device::HumanZoom& zoom) { return zoom.humanZoomEnable; });
  co_return co_await std::move(pending);
}

}  // namespace model
