// The PTZ joystick: directions of the panel joystick, the cells' overlays and the
// keyboard become start and stop commands of the selected device.
#include "pages/app_video_preview/parts/control_joystick_logic.h"

#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/ptz/ptz_support.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

namespace control_joystick_logic {

using namespace std::chrono_literals;

constexpr int64_t kLowBattery = 20;
constexpr auto kLowBatteryMessageDelay = 250ms;
// A start carries the chosen motor speed only when the device's support_focus equals this value.
constexpr int64_t kMotorSpeedFocus = 2;

// Runs a command without making the caller wait and drops its result. The lambda captures nothing
// and takes the task as a parameter, so the task lives in the coroutine's own frame after this
// function has returned.
void send(QCoro::Task<bool> command, const char* what) {
  core::launch([](QCoro::Task<bool> task) -> QCoro::Task<void> { (void)co_await std::move(task); }(std::move(command)),
               what);
}

}  // namespace control_joystick_logic

using namespace control_joystick_logic;

ControlJoystickLogic::ControlJoystickLogic(AppVideoPreviewState& state) : state_(state) {}

// Works as a small state machine around `preDirection`. Going from one supported direction
// straight to another sends the stop of the first and then the start of the second; going to
// center normally sends just the stop.
void ControlJoystickLogic::handleListener(DirectionMovement movement, int motor,
                                          const model::DeviceModel* capabilityDevice) {
  auto& st = state_;
  const auto selected = st.deviceModel.value();
  const bool calibrating = st.isPtzAdjust.value();
  // While the head calibrates no movement may start; stopping one that runs is let
  // through, so a movement begun before the calibration never runs on.
  if (calibrating && movement != DirectionMovement::center) {
    // There is no return here: the code below still stops the previous direction, and as
    // `supported` is then false, `preDirection` falls back to center.
    widgets::showGetSnackBar(shell::trKey("矫正中，请等待矫正完毕再进行巡航"));
  }
  if (!selected) return;
  const model::DeviceModel& device = selected->ownDevice();
  if (isPtzPrivacyOn(device)) return;
  const DirectionMovement previous = st.preDirection;
  // A repeated report of the same direction sends no second command.
  if (movement == previous) return;
  const model::DeviceModel* capability = capabilityDevice != nullptr ? capabilityDevice : &device;
  const std::string kind = ptzMotorKindOf(capability);
  // Both command lookups are dereferenced without a check, so isPtzDirectionSupported has to be
  // false for any direction that ptzMotorCommandsOf has no commands for.
  if (previous != DirectionMovement::center && isPtzDirectionSupported(capability, kind, motor, previous)) {
    _cameraControlMotorStop(ptzMotorCommandsOf(previous)->stop, motor);
  }
  const bool supported = !calibrating && isPtzDirectionSupported(capability, kind, motor, movement);
  if (supported) _cameraControlMotor(ptzMotorCommandsOf(movement)->start, motor);
  // An unsupported direction is recorded as center, so the next report does not stop a movement
  // that was never started. A start refused inside _cameraControlMotor is not seen here, so its
  // direction is still recorded and gets a stop later.
  st.preDirection = supported ? movement : DirectionMovement::center;
}

// The battery test stands before the NVR branch and so applies to both routes.
void ControlJoystickLogic::_cameraControlMotor(model::MotorDirection direction, int motor) {
  auto& st = state_;
  const auto selected = st.deviceModel.value();
  if (!selected) return;
  const auto model = selected->ownDeviceModel();
  const auto battery = model->batteryRate.value();
  // A rate of 19 refuses the start and 20 lets it through; a device that reports no rate is not
  // held back.
  if (battery && *battery < kLowBattery) {
    core::Clock::instance().singleShot(kLowBatteryMessageDelay, this, [] {
      widgets::showGetSnackBar(shell::trKey("设备当前电量过低，云台无法使用，请及时充电！"));
    });
    return;
  }
  if (st.isNVR.value()) {
    if (auto* devices = core::tryFind<model::IDeviceProvider>())
      send(devices->controlNVRMotorDirection(direction, model, st.realNVRCamera.value()), "NVR motor start");
    return;
  }
  auto* motors = core::tryFind<model::IMotorProvider>();
  if (motors == nullptr) return;
  // Stays empty for other devices, so the command then names no speed.
  std::optional<int64_t> speed;
  if (model->support_focus.value() == kMotorSpeedFocus) speed = st.motorSpeed.value();
  send(motors->cameraControlMotorDirection(direction, model, std::nullopt, motor, speed), "motor start");
}

// Has no battery test, unlike the start: a movement that began above the limit can still be
// stopped after the charge has dropped below it.
void ControlJoystickLogic::_cameraControlMotorStop(model::MotorDirection direction, int motor) {
  auto& st = state_;
  const auto selected = st.deviceModel.value();
  if (!selected) return;
  const auto model = selected->ownDeviceModel();
  if (st.isNVR.value()) {
    if (auto* devices = core::tryFind<model::IDeviceProvider>())
      send(devices->controlNVRMotorDirection(direction, model, st.realNVRCamera.value()), "NVR motor stop");
    return;
  }
  if (auto* motors = core::tryFind<model::IMotorProvider>())
    send(motors->cameraControlMotorDirection(direction, model, currentPtzBinocularIndex(), motor), "motor stop");
}

// Works from its arguments and not from the current selection, so the stop reaches the remembered
// device even when another one has been selected since. They are taken by value because the
// coroutine may outlive the caller's variables.
QCoro::Task<void> ControlJoystickLogic::stopPtzMovementForTarget(std::optional<int> currBinocular,
                                                                 std::shared_ptr<model::DeviceModel> device,
                                                                 DirectionMovement direction, bool isNvr, int motor,
                                                                 int nvrChannel) {
  const auto commands = ptzMotorCommandsOf(direction);
  if (!commands || !device) co_return;
  // On an NVR the channel picks the camera; `motor` and `currBinocular` play no part.
  if (isNvr) {
    if (auto* devices = core::tryFind<model::IDeviceProvider>())
      (void)co_await devices->controlNVRMotorDirection(commands->stop, device, nvrChannel);
    co_return;
  }
  auto* motors = core::tryFind<model::IMotorProvider>();
  if (motors == nullptr) co_return;
  // A missing index stays missing, while index 0 is passed on as lens 0.
  std::optional<int64_t> lens;
  if (currBinocular) lens = *currBinocular;
  (void)co_await motors->cameraControlMotorDirection(commands->stop, device, lens, motor);
}

}  // namespace pages
