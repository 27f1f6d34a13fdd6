/*
 * Changes what a camera detects, from the type row's tap (clickChangeType) or the alarm switch
 * (turnAlarm), and loads the sensitivity and sound name that go with the type. Both paths resend
 * the plans through _selectedMotionTypeEnable and hold their own loading flag while they send. The
 * watcher on motionPushEnable checks those flags: during a change it parks the new type in
 * pendingRead_, and the change reads it just before it lowers its flag. After an await, the owner
 * is checked before members are used again.
 */
#include "pages/app_device_monitor/motion_type_logic.h"

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/providers/settings/voice_type.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_plan_common/plan_type.h"
#include "pages/app_device_setting/setting_cell_support.h"
#include "translations/tr.h"
#include "widgets/message_dialog/choice_sheet.h"
#include "widgets/message_dialog/confirm_dialogs.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace motion_type {
namespace {

constexpr const char* kOffName = shell::trNoop("关闭");
constexpr const char* kMotionName = shell::trNoop("移动侦测");
constexpr const char* kHumanName = shell::trNoop("人形侦测");
constexpr const char* kOnName = shell::trNoop("开启");
constexpr const char* kTurnOffQuestion = shell::trNoop("该设备将不再进行运动检测和录像，确定关闭吗？");
constexpr const char* kSuperPowerSaving = shell::trNoop("当前为超级省电模式，请先修改功耗模式");
constexpr const char* kMotionRefused = shell::trNoop("设置失败");
constexpr const char* kNoSound = shell::trNoop("无");
constexpr int64_t kLevelOn = 2;
constexpr int64_t kLevelOff = 0;

// Codes 1 and 6 both count as motion for names and sensitivity, although the rows here only ever
// send 1.
bool isMotion(std::optional<int64_t> code) { return code == 1 || code == 6; }

// The switch as it shows: the armed flag on motion-alarm cameras, the level elsewhere.
void showSwitch(model::DeviceModel& device, bool on) {
  device.alarmLevel.set(on ? kLevelOn : kLevelOff);
  device.alarmStatus.set(on);
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
bool isDruven(const model::DeviceModel& device) { return device.id.rfind("DRUVEN", 0) == 0; }

}  // namespace
}  // namespace motion_type

using namespace motion_type;

MotionTypeLogic::MotionTypeLogic(AppDeviceMonitorState& state, QObject* owner, PlansRead plansRead)
    : state_(state),
      owner_(owner),
      plansRead_(std::move(plansRead)),
      confirm_([](QString message) { return widgets::showMotionMessageDialog(nullptr, std::move(message)); }),
      choose_([](QStringList names) { return widgets::showSheetMotionAlarmTypeDialog(nullptr, std::move(names)); }) {}

// These cameras get a plain on/off row instead of the type sheet, and both conditions must hold.
bool MotionTypeLogic::isPixelShift(const model::DeviceModel& device) {
  return device.support_pixel_shift.value() == std::string("1") && device.pixel.value() == 300;
}

bool MotionTypeLogic::inSuperPowerSaving(const model::DeviceModel& device) {
  // Anything but true in the sleep switch leaves the very low mode in force.
  return device.lowMode.value() == model::LowMode::veryLow && device.smartElectricitySleepSwitch.value() != true;
}

// Whatever has no name of its own reads as off, including no code and code 5 on a pixel-shift
// camera. clickChangeType depends on this when it toggles such a camera.
QString MotionTypeLogic::getMotionName(const model::DeviceModel& device, std::optional<int64_t> code) {
  const bool pixelShift = isPixelShift(device);
  if (isMotion(code)) return shell::trKey(pixelShift ? kOnName : kMotionName);
  if (code == kHuman && !pixelShift) return shell::trKey(kHumanName);
  return shell::trKey(kOffName);
}

// The people entry comes third and only where supported; clickChangeType takes a list longer than
// two as the sign that it was offered.
QStringList MotionTypeLogic::typeChoices(const model::DeviceModel& device) {
  QStringList names{shell::trKey(kOffName), shell::trKey(kMotionName)};
  if (device.supportHumanDetect.value() > 0) names << shell::trKey(kHumanName);
  return names;
}

bool MotionTypeLogic::showsFalseAlarmLine(const model::DeviceModel& device) {
  return isMotion(device.motionPushEnable.value()) && !isPixelShift(device);
}

QCoro::Task<bool> MotionTypeLogic::_selectedMotionTypeEnable(std::shared_ptr<model::DeviceModel> device, int64_t code) {
  const QPointer<QObject> alive = owner_;
  if (!device || !app_device_setting::settingProvider()) co_return false;
  // Without a plansRead_ callback the plans count as unread and are fetched every time.
  if (!plansRead_ || !plansRead_(device)) {
    // The model's list is not what this camera holds now: read it before resending it.
    const bool read = co_await app_device_setting::settingProvider()->getMotionAlarmPlan(device);
    if (!alive) co_return false;
    if (!read) {
      widgets::showGetSnackBar(shell::trKey(kMotionRefused));
      co_return false;
    }
  }
  model::IntList words;
  // A plan without a sum goes out as -1, which keeps the later plans in their positions.
  for (const model::PlanModel& plan : plans::plansOf(device->actionPlans)) words.push_back(plan.sum.value_or(-1));
  // Looked up again because a read may have suspended this coroutine since the first check.
  auto* provider = app_device_setting::settingProvider();
  if (!provider) co_return false;
  co_return co_await provider->setMotionAlarmPlan(device, plans::padToSlots(std::move(words)), code);
}

// Switches the watcher to another device. The old subscription ends first and a parked read is
// dropped, so nothing from the previous camera carries over; a null device just stops the
// watching.
void MotionTypeLogic::watchType(std::shared_ptr<model::DeviceModel> device) {
  _motionTypWorker.cancel();
  watchedCode_.reset();
  pendingRead_.reset();
  if (!device) return;
  // Taken before listening, so that the first change already has a type to compare with.
  watchedCode_ = device->motionPushEnable.value();
  // The listener is kept by the device's own field, so a strong pointer in it could keep the
  // device alive.
  const std::weak_ptr<model::DeviceModel> weak = device;
  _motionTypWorker = device->motionPushEnable.listen([this, weak](const std::optional<int64_t>& code) {
    if (auto held = weak.lock()) typeChanged(held, code);
  });
}

void MotionTypeLogic::typeChanged(const std::shared_ptr<model::DeviceModel>& device, std::optional<int64_t> code) {
  // The new code is stored even when the function then returns. Going from 1 to none to 5
  // therefore reads nothing, because the type before 5 is unknown.
  const std::optional<int64_t> before = std::exchange(watchedCode_, code);
  if (!code || !before) return;
  // A row's change is still sending: its read waits for the end, so that an answer read
  // between its steps never puts back what the camera held before them.
  if (alaramTypeLoading.value() || motionCellLoading.value()) {
    // A later change overwrites this one, so only the last type of a busy spell is read.
    pendingRead_ = code;
    return;
  }
  core::launch(readSensitivity(device, *code), "sensitivity of the type");
}

QCoro::Task<void> MotionTypeLogic::readSensitivity(std::shared_ptr<model::DeviceModel> device, int64_t code) {
  auto* provider = app_device_setting::settingProvider();
  if (!provider || !device) co_return;
  // Motion and people sensitivity are separate reads; code 0 and other codes need neither.
  if (isMotion(code)) (void)co_await provider->getMotionSensitivityLevel(device);
  else if (code == kHuman) (void)co_await provider->getHumanSensitivityLevel(device);
}

QCoro::Task<void> MotionTypeLogic::readPendingSensitivity(std::shared_ptr<model::DeviceModel> device) {
  // Emptied before the await so that one parked change is read once, and dropped without a read if
  // the selection has moved to another camera.
  const std::optional<int64_t> code = std::exchange(pendingRead_, std::nullopt);
  if (code && state_.device() == device) co_await readSensitivity(device, *code);
}

QCoro::Task<void> MotionTypeLogic::getDeviceNotiType(model::VoiceType type) {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return;
  if (type == model::VoiceType::None) {
    const std::optional<int64_t> code = device->motionPushEnable.value();
    // Decides the sound for `None`. A camera with code 1 and none of these traits gets the motion
    // sound; the same code on a low-power or doorbell camera gets the people sound, as does code 0
    // on any camera.
    const bool people = device->modelType.value() == std::optional<std::string>("ZLM7") ||
                        device->haveDoorBell.value().has_value() || device->isSupportLowPower.value() == true || code == kHuman;
    type = people || !isMotion(code) ? model::VoiceType::HumanDetection : model::VoiceType::MotionDetection;
  }
  // Launched rather than awaited, so this task can end before the name has arrived.
  if (device->supportVoiceTypedef.value() == 1) core::launch(getDeviceNotiSound(type), "alarm sound name");
}

QCoro::Task<void> MotionTypeLogic::getDeviceNotiSound(model::VoiceType type) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  // The name goes to the sound record of the load that asked, even when another
  // selection replaced it meanwhile (that record is no longer shown).
  const std::shared_ptr<SoundConfigModel> sound = state_.soundConfigModel;
  auto* provider = app_device_setting::settingProvider();
  if (!device || !sound || !provider) co_return;
  const std::shared_ptr<model::DeviceSoundModel> found = co_await provider->getVoiceInfo(device, type);
  if (!alive) co_return;
  // No answer and a sound that is not open both show as "无".
  if (found && found->isOpen == "1") sound->deviceSoundName.set(QString::fromStdString(found->filename));
  else sound->deviceSoundName.set(shell::trKey(kNoSound));
}

QCoro::Task<bool> MotionTypeLogic::setDetection(std::shared_ptr<model::DeviceModel> device, bool on) {
  auto* provider = app_device_setting::settingProvider();
  if (!provider) co_return false;
  co_return co_await provider->setMotionDetectionEnable(device, model::Json(on));
}

// Sends the plans with the new type first, then the detection switch. The result is true only when
// both were accepted.
QCoro::Task<bool> MotionTypeLogic::changeType(std::shared_ptr<model::DeviceModel> device, int64_t code) {
  const QPointer<QObject> alive = owner_;
  // Raised before the first send, so that typeChanged parks its read instead of starting it
  // between the steps.
  motionCellLoading.set(true);
  // The camera keeps its detection switch as it was when the type went unchanged.
  bool done = co_await _selectedMotionTypeEnable(device, code);
  if (!alive) co_return false;
  if (done) {
    // The switch is on for plain motion only: code 1 sends true, while 0 and 5 send false.
    done = co_await setDetection(device, code == kMotion);
    if (!alive) co_return false;
    if (code == kOff && device->supportPeopleDetection.value() >= 1 && isDruven(*device))
      core::launch(setDetection(device, false), "people detection off");
  }
  // Runs while the flag is still up, so the row stays busy until the new sensitivity has been
  // requested and answered.
  co_await readPendingSensitivity(device);
  if (!alive) co_return false;
  motionCellLoading.set(false);
  co_return done;
}

QCoro::Task<void> MotionTypeLogic::clickChangeType() {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  // A tap during a running change is dropped, not queued.
  if (!device || motionCellLoading.value()) co_return;
  const std::optional<int64_t> code = device->motionPushEnable.value();
  if (!code) co_return;  // not read yet: the row still shows its spinner
  std::optional<int64_t> wanted;
  // With only two states there is no sheet: a row named off asks for motion, any other name asks
  // for off.
  if (isPixelShift(*device)) {
    wanted = getMotionName(*device, code) == shell::trKey(kOffName) ? kMotion : kOff;
  } else {
    const QStringList names = typeChoices(*device);
    const std::optional<QString> chosen = choose_ ? co_await choose_(names) : std::nullopt;
    if (!alive || !chosen) co_return;
    // The sheet answers with a label, so it is matched against the same translations that built
    // the list; an unknown label leaves `wanted` empty and changes nothing.
    if (*chosen == shell::trKey(kOffName)) wanted = kOff;
    else if (*chosen == shell::trKey(kMotionName)) wanted = kMotion;
    else if (*chosen == shell::trKey(kHumanName) && names.size() > 2) wanted = kHuman;
  }
  if (!wanted) co_return;
  // Only turning off asks first. A closed or declined question leaves the camera as it was.
  if (*wanted == kOff) {
    const std::optional<bool> goOn = confirm_ ? co_await confirm_(shell::trKey(kTurnOffQuestion)) : std::nullopt;
    if (!alive || goOn != true) co_return;
  }
  const bool soundAfter = *wanted != kOff;
  // Blanks the old type's sound name until the new one is loaded; turning off keeps it.
  if (soundAfter && state_.soundConfigModel) state_.soundConfigModel->deviceSoundName.set(std::nullopt);
  (void)co_await changeType(device, *wanted);
  // getDeviceNotiType takes the device from the state again, so after a new selection it would
  // apply this type to a different camera.
  if (!alive || !soundAfter || state_.device() != device) co_return;
  core::launch(getDeviceNotiType(*wanted == kHuman ? model::VoiceType::HumanDetection : model::VoiceType::MotionDetection),
               "alarm sound");
}

QCoro::Task<bool> MotionTypeLogic::turnAlarm(bool on) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device || alaramTypeLoading.value()) co_return false;
  // Checked before showSwitch, so the switch does not move at all in this mode.
  if (inSuperPowerSaving(*device)) {
    core::launch(core::Toast::toast(nullptr, shell::trKey(kSuperPowerSaving)), "super power saving");
    co_return false;
  }
  // Shown before the question and before any send; a declined question sets it back to on.
  showSwitch(*device, on);
  if (!on) {
    const std::optional<bool> goOn = confirm_ ? co_await confirm_(shell::trKey(kTurnOffQuestion)) : std::nullopt;
    if (!alive) co_return false;
    if (goOn != true) {
      showSwitch(*device, true);
      co_return false;
    }
  }
  co_return co_await setControlAlarmStatus1(device, on);
}

// Sends the push switch, then the plans and detection that fit the camera's kind, then the white
// light. `r` holds the answer of the last step that assigns it and decides whether the switch
// stays; a camera with neither kind keeps the push answer.
QCoro::Task<bool> MotionTypeLogic::setControlAlarmStatus1(std::shared_ptr<model::DeviceModel> device, bool on) {
  const QPointer<QObject> alive = owner_;
  auto* provider = app_device_setting::settingProvider();
  if (!provider) co_return false;
  alaramTypeLoading.set(true);
  // The call is given the device but not `on`; turnAlarm has already written the new state into
  // the model.
  bool r = co_await provider->ControlAlarmPush(device);
  if (!alive) co_return false;
  const bool motionAlarm = device->alarmType.value() == 1;
  const bool people = device->supportPeopleDetection.value() == 1;
  if (on) {
    // Motion goes before people, so a camera with both gets its plans with type 1 and then 5, and
    // ends on people detection.
    if (motionAlarm) {
      (void)co_await _selectedMotionTypeEnable(device, kMotion);
      if (!alive) co_return false;
      r = co_await setDetection(device, true);
      if (!alive) co_return false;
    }
    if (people) {
      r = co_await _selectedMotionTypeEnable(device, kHuman);
      if (!alive) co_return false;
    }
  } else {
    // Turning off takes the kinds in the reverse order, both with type 0.
    if (people) {
      r = co_await _selectedMotionTypeEnable(device, kOff);
      if (!alive) co_return false;
    }
    if (motionAlarm) {
      (void)co_await _selectedMotionTypeEnable(device, kOff);
      if (!alive) co_return false;
      r = co_await setDetection(device, false);
      if (!alive) co_return false;
    }
    if (device->supportPeopleDetection.value() > 0 && isDruven(*device)) {
      (void)co_await setDetection(device, false);
      if (!alive) co_return false;
    }
  }
  if (device->haveWhiteLight.value() == true) {
    // Mode 0 is sent when turning off, and also when turning on without a device provider to ask
    // for the alarm mode.
    int64_t mode = 0;
    if (on)
      if (auto* devices = core::tryFind<model::IDeviceProvider>()) {
        mode = co_await devices->getDeviceAlarmWhiteLightMode(device->id);
        if (!alive) co_return false;
      }
    // Set before controlLightMode, which receives only the device and no mode.
    device->whiteLightMode.set(mode);
    if (auto* lights = app_device_setting::settingProvider()) {
      // Turning on does not wait for the light, turning off does; neither answer changes `r`.
      if (on) core::launch(lights->controlLightMode(device), "white-light mode");
      else (void)co_await lights->controlLightMode(device);
      if (!alive) co_return false;
    }
  }
  // Read while alaramTypeLoading is still set, so the type changes made by the steps above lead to
  // one read at the end.
  co_await readPendingSensitivity(device);
  if (!alive) co_return false;
  // A refusal shows the opposite of what was asked: a failed turn-on goes back to level 0 and
  // unarmed.
  if (!r) showSwitch(*device, !on);
  alaramTypeLoading.set(false);
  co_return r;
}

}  // namespace pages
