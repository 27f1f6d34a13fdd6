// The PTZ side of the live page controller: directions of the panel joystick, the
// cells' overlays and the keyboard become start and stop commands of the selected
// device, and live cells resolve to the PTZ targets those inputs move.
#include <chrono>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "shell/translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace app_video_preview_ptz {

using namespace std::chrono_literals;

// Turns joystick directions into start and stop commands for the motors, and finds out which
// camera a live cell stands for. handleListener compares the new direction with preDirection in
// the page state, stops the old movement and starts the new one through the two
// _cameraControlMotor methods, which address the currently selected device.
// stopPtzMovementForTarget works from its arguments instead, for a camera that may no longer be
// selected. The resolve methods map a cell of the main grid or of an extension window to a slot,
// or to nothing when the cell shows no playing device.
constexpr int64_t kLowBattery = 20;
constexpr auto kLowBatteryMessageDelay = 250ms;
constexpr int64_t kMotorSpeedFocus = 2;
// Layouts of at most 16 cells show overlays (single .. grid4x4).
constexpr int kOverlayLayoutLimit = 8;

// The task goes in as a parameter of the lambda and not as a capture: parameters live in the
// coroutine frame, whereas captures would vanish with the temporary lambda at the first
// suspension. The command's result is dropped.
void send(QCoro::Task<bool> command, const char* what) {
  core::launch([](QCoro::Task<bool> task) -> QCoro::Task<void> { (void)co_await std::move(task); }(std::move(command)),
               what);
}

}  // namespace app_video_preview_ptz

using namespace app_video_preview_ptz;

// Works on changes: a direction equal to the previous one sends nothing, so a joystick may report
// the same one repeatedly. Going from left to up sends the stop of left, then the start of up, and
// leaves preDirection at up. Going to center sends just the stop.
void AppVideoPreviewLogic::handleListener(DirectionMovement movement, int motor,
                                          const model::DeviceModel* capabilityDevice) {
  auto& st = state();
  const auto selected = st.deviceModel.value();
  const bool calibrating = st.isPtzAdjust.value();
  // While the head calibrates no movement may start; stopping one that runs is let
  // through, so a movement begun before the calibration never runs on.
  if (calibrating && movement != DirectionMovement::center) {
    widgets::showGetSnackBar(shell::trKey("矫正中，请等待矫正完毕再进行巡航"));
  }
  if (!selected) return;
  const model::DeviceModel& device = selected->ownDevice();
  if (isPtzPrivacyOn(device)) return;
  const DirectionMovement previous = st.preDirection;
  if (movement == previous) return;
  // An overlay passes the camera behind its cell, whose abilities may differ from those of the
  // selected device. Without one the selected device is asked.
  const model::DeviceModel* capability = capabilityDevice != nullptr ? capabilityDevice : &device;
  const std::string kind = ptzMotorKindOf(capability);
  if (previous != DirectionMovement::center && isPtzDirectionSupported(capability, kind, motor, previous)) {
    _cameraControlMotorStop(ptzMotorCommandsOf(previous)->stop, motor);
  }
  // A new direction during calibration still passes the stop above and is then refused here. If
  // left is running and up is reported, left is stopped, up is not started and preDirection
  // becomes center.
  const bool supported = !calibrating && isPtzDirectionSupported(capability, kind, motor, movement);
  // The commands are an optional that is read unchecked, so isPtzDirectionSupported has to refuse
  // a direction that has none, center included.
  if (supported) _cameraControlMotor(ptzMotorCommandsOf(movement)->start, motor);
  // A refused direction is stored as center, not as itself, so reporting it again is tried anew.
  // The overlay code reads this value back to learn whether its direction was taken.
  st.preDirection = supported ? movement : DirectionMovement::center;
}

void AppVideoPreviewLogic::_cameraControlMotor(model::MotorDirection direction, int motor) {
  auto& st = state();
  const auto selected = st.deviceModel.value();
  if (!selected) return;
  const auto model = selected->ownDeviceModel();
  const auto battery = model->batteryRate.value();
  // An unknown charge does not block the motor. A known one does below 20: 19 is refused with a
  // message, 20 still moves.
  if (battery && *battery < kLowBattery) {
    core::Clock::instance().singleShot(kLowBatteryMessageDelay, this, [] {
      widgets::showGetSnackBar(shell::trKey("设备当前电量过低，云台无法使用，请及时充电！"));
    });
    return;
  }
  // For an NVR the command names the channel in realNVRCamera. Motor and speed are not passed on
  // this path.
  if (st.isNVR.value()) {
    if (auto* devices = core::tryFind<model::IDeviceProvider>())
      send(devices->controlNVRMotorDirection(direction, model, st.realNVRCamera.value()), "NVR motor start");
    return;
  }
  auto* motors = core::tryFind<model::IMotorProvider>();
  if (motors == nullptr) return;
  std::optional<int64_t> speed;
  // The speed chosen by the user is sent only to devices whose support_focus has this value. For
  // others it stays empty.
  if (model->support_focus.value() == kMotorSpeedFocus) speed = st.motorSpeed.value();
  send(motors->cameraControlMotorDirection(direction, model, std::nullopt, motor, speed), "motor start");
}

// Has no battery check, unlike the start: a movement already running must be stoppable when the
// charge has dropped in the meantime.
void AppVideoPreviewLogic::_cameraControlMotorStop(model::MotorDirection direction, int motor) {
  auto& st = state();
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

// Reads nothing of the page, just its arguments, which are held by value. The stop therefore
// reaches the camera that was moving even if the selection changes before or during the wait.
QCoro::Task<void> AppVideoPreviewLogic::stopPtzMovementForTarget(std::optional<int> currBinocular,
                                                                 std::shared_ptr<model::DeviceModel> device,
                                                                 DirectionMovement direction, bool isNvr, int motor,
                                                                 int nvrChannel) {
  // A direction without commands or a missing device ends the task with nothing sent.
  const auto commands = ptzMotorCommandsOf(direction);
  if (!commands || !device) co_return;
  if (isNvr) {
    if (auto* devices = core::tryFind<model::IDeviceProvider>())
      (void)co_await devices->controlNVRMotorDirection(commands->stop, device, nvrChannel);
    co_return;
  }
  auto* motors = core::tryFind<model::IMotorProvider>();
  if (motors == nullptr) co_return;
  std::optional<int64_t> lens;
  if (currBinocular) lens = *currBinocular;
  (void)co_await motors->cameraControlMotorDirection(commands->stop, device, lens, motor);
}

// Each test drops a cell that has nothing to move, and the order matters: the range check protects
// the access to textures, and the control must exist before its fields are read. With four
// textures the indexes 0 to 3 pass, while -1 and 4 give nothing.
std::optional<PtzOverlaySlot> AppVideoPreviewLogic::_resolvePtzOverlaySlot(int globalIndex) const {
  auto& st = state();
  auto& syncService = sync();
  if (syncService.activePlayMode.value() != widgets::DesktopPlayMode::livePlayMode) return std::nullopt;
  const auto& textures = st.textureIds.value();
  if (globalIndex < 0 || globalIndex >= static_cast<int>(textures.size())) return std::nullopt;
  // A cell stopped by the time limit gets no overlay, even if its texture is still listed.
  if (st.livePreviewTimedOutSlots.value().contains(globalIndex)) return std::nullopt;
  const int texture = textures[static_cast<size_t>(globalIndex)];
  if (texture < 1) return std::nullopt;
  const auto* control = syncService.liveVideoControlStates.find(texture);
  if (control == nullptr || !*control || !(*control)->isPlaying.value() || (*control)->did.value().isEmpty())
    return std::nullopt;
  const auto desktop = services_.devices->getDModelById((*control)->did.value().toStdString());
  // The control and the list must agree on whether this is an NVR, as the channel would otherwise
  // be read with the wrong meaning.
  if (!desktop || desktop->isNvr != (*control)->isNvr) return std::nullopt;
  return ptzSlotOfCell(globalIndex, desktop, (*control)->channel.value());
}

std::optional<PtzOverlaySlot> AppVideoPreviewLogic::_resolveLiveExtensionPtzOverlaySlot(
    const LiveExtensionWindowContext& context, int localIndex) const {
  if (localIndex < 0 || localIndex >= LiveExtensionWindowContext::kCapacity) return std::nullopt;
  // Two numberings are in use: textures are indexed by the place in the window, owners by the
  // place among all live cells. With a base of 16 the local cell 3 is position 19.
  const int position = context.basePosition() + localIndex;
  const auto owner = context.streamOwnerAt(position);
  const int texture = context.textureIds()[static_cast<size_t>(localIndex)];
  const std::shared_ptr<player_binding::VideoControlState>* control =
      texture >= 1 ? sync().liveVideoControlStates.find(texture) : nullptr;
  // The owner recorded for the position decides device and channel, and the control fills in when
  // there is no owner. Playing is known to the control alone, so without one the cell gives no
  // slot even if its owner is known.
  const bool hasControl = control != nullptr && *control;
  const std::string deviceId =
      owner ? owner->deviceId : (hasControl ? (*control)->did.value().toStdString() : std::string());
  const int channel = owner ? owner->channel : (hasControl ? (*control)->channel.value() : -1);
  if (deviceId.empty() || channel < 0 || !hasControl || !(*control)->isPlaying.value()) return std::nullopt;
  return ptzSlotOfCell(position, services_.devices->getDModelById(deviceId), channel);
}

std::optional<LivePtzOverlayCapabilities> AppVideoPreviewLogic::ptzOverlayCapabilitiesForIndex(int globalIndex) const {
  auto& st = state();
  // Layout codes from 8 upwards get no overlay, nor does any cell while the user has the overlay
  // joystick switched off.
  if (!st.showPtzOverlayJoystick.value() || layoutCode(st.currentLayoutMode.value()) >= kOverlayLayoutLimit)
    return std::nullopt;
  const auto slot = _resolvePtzOverlaySlot(globalIndex);
  if (!slot) return std::nullopt;
  return ptzOverlayCapabilitiesForSlot(*slot);
}

}  // namespace pages
