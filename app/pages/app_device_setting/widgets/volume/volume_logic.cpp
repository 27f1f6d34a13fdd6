/*
 * Turns slider releases into volume writes and fits the speaker range to the device. A camera save
 * is optimistic: it puts the new level in the device model, connects, sends the command, and
 * restores the former level on failure. isMicAdjusting and isSpeakerAdjusting mark a running save,
 * and a second camera save of the same slider returns at once. The NVR pair takes another path:
 * getNvrVolume fills tempInVolume and tempOutVolume and raises nvrVolumeRead, without which
 * setNvrVolume does nothing. Since the object can go away during an await, the coroutines check
 * their guard before they touch members again.
 */
#include "pages/app_device_setting/widgets/volume/volume_logic.h"

#include <cmath>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"

namespace pages {

using namespace app_device_setting;

int VolumeLogic::micLevel(double position) { return static_cast<int>(std::trunc(position)); }

// Scaling applies when `max` is exactly kNvrMax; with the 31 range the position is already the
// level. On the wide range 50 / 3.1 = 16.1 is stored as 16, and a position below 3.1 becomes 0.
int VolumeLogic::speakerLevel(double position, int max) {
  if (max != kNvrMax) return static_cast<int>(std::trunc(position));
  return static_cast<int>(std::trunc(position / 3.1));
}

void VolumeLogic::onInit() { core::launch(_initData(), "volume data"); }

QCoro::Task<void> VolumeLogic::_initData() {
  auto device = state_.device();
  auto* provider = settingProvider();
  if (!device || !provider) co_return;
  // Launched rather than awaited, so the parameter read below starts without waiting for the
  // camera parameters.
  core::launch(provider->getCameraParams(device), "camera parameters");
  (void)co_await provider->getParams(device);
}

void VolumeLogic::onSelection() {
  nvrVolumeRead.set(false);
  auto device = state_.device();
  // The watch on the former device goes first, so with nothing selected no old device keeps
  // changing the range.
  outVolumeWatch_ = {};
  if (device) {
    outVolumeWatch_ = device->outVolume.listen([this](const auto&) {
      // During a speaker save outVolume holds the level being saved, not a reported one, so the
      // range stays put.
      if (!isSpeakerAdjusting.value()) updateVolumeRange();
    });
  }
  updateVolumeRange();
}

void VolumeLogic::updateVolumeRange() {
  auto device = state_.device();
  if (!device) return;
  // A missing volume counts as 0. Without baby care, a reported 40 gives the 100 range and 20
  // gives 31.
  const bool wide = device->isSupportBabyCare.value() || device->outVolume.value().value_or(0) > kMicMax;
  volumeValueMax.set(wide ? kNvrMax : kMicMax);
}

QCoro::Task<bool> VolumeLogic::waitConnected(std::shared_ptr<model::DeviceModel> device) {
  auto self = core::guard(this);
  for (int check = 0; check < kConnectChecks; ++check) {
    if (device->connectState.value() == model::DeviceConnectState::connected) co_return true;
    // No pause follows the last check: five checks have four pauses, so giving up takes about 4 s.
    if (check + 1 == kConnectChecks) break;
    co_await core::sleepFor(kConnectCheckPause);
    CORE_GUARD_OR_RETURN(self, false);
  }
  co_return false;
}

QCoro::Task<void> VolumeLogic::saveMicVolume(double value) {
  auto self = core::guard(this);
  auto device = state_.device();
  if (isMicAdjusting.value() || !device) co_return;
  // No await lies between the test above and this line, so two quick releases cannot both get
  // through.
  isMicAdjusting.set(true);
  const std::optional<int64_t> former = device->inVolume.value();
  // controlVolume receives the device and a command but no level, so the model must hold the new
  // value before the call.
  device->inVolume.set(micLevel(value));
  std::string failure;
  // The result is dropped because waitConnected below decides whether the device can be reached.
  if (auto* devices = deviceProvider()) (void)co_await devices->connectDevice(device);
  CORE_GUARD_OR_RETURN(self);
  const bool connected = co_await waitConnected(device);
  CORE_GUARD_OR_RETURN(self);
  if (!connected) {
    KQLog::debug("设备连接失败，无法设置麦克风音量");
    failure = "设备连接失败";
  } else {
    bool stored = false;
    if (auto* provider = settingProvider()) stored = co_await provider->controlVolume(device, kMicCommand);
    CORE_GUARD_OR_RETURN(self);
    KQLog::debug(std::string("保存麦克风音量结果: ") + (stored ? "true" : "false") + ", 值: " +
                 std::to_string(device->inVolume.value().value_or(0)));
    if (!stored) failure = "设置麦克风音量失败";
  }
  if (!failure.empty()) {
    KQLog::debug("保存麦克风音量出错: " + failure);
    // `former` may be empty; an unknown level then becomes unknown again instead of 0.
    device->inVolume.set(former);
    settingSnack("设置失败");
  }
  isMicAdjusting.set(false);
}

QCoro::Task<void> VolumeLogic::saveSpeakerVolume(double value) {
  auto self = core::guard(this);
  auto device = state_.device();
  if (isSpeakerAdjusting.value() || !device || !device->haveHorn.value()) co_return;
  const std::optional<int64_t> former = device->outVolume.value();
  // Raised before outVolume changes and lowered after a rollback, so the listener from onSelection
  // ignores both writes.
  isSpeakerAdjusting.set(true);
  device->outVolume.set(speakerLevel(value, volumeValueMax.value()));
  std::string failure;
  if (device->connectState.value() != model::DeviceConnectState::connected) {
    if (auto* devices = deviceProvider()) (void)co_await devices->connectDevice(device);
    CORE_GUARD_OR_RETURN(self);
  }
  const bool connected = co_await waitConnected(device);
  CORE_GUARD_OR_RETURN(self);
  if (!connected) {
    KQLog::debug("设备连接失败，无法设置喇叭音量");
    failure = "设备连接失败";
  } else {
    bool stored = false;
    if (auto* provider = settingProvider()) stored = co_await provider->controlVolume(device, kSpeakerCommand);
    CORE_GUARD_OR_RETURN(self);
    KQLog::debug(std::string("保存喇叭音量结果: ") + (stored ? "true" : "false") + ", 值: " + std::to_string(value));
    if (!stored) failure = "设置喇叭音量失败";
  }
  if (!failure.empty()) {
    KQLog::debug("保存喇叭音量出错: " + failure);
    device->outVolume.set(former);
  }
  isSpeakerAdjusting.set(false);
}

QCoro::Task<void> VolumeLogic::setNvrVolume() {
  auto self = core::guard(this);
  const auto desktop = state_.deviceModel.value();
  auto* devices = deviceProvider();
  if (!desktop || !devices || !nvrVolumeRead.value()) co_return;
  isMicAdjusting.set(true);
  isSpeakerAdjusting.set(true);
  const bool stored =
      co_await devices->nvrRelaySetConf(state_.tempInVolume.value(), state_.tempOutVolume.value(), desktop->ownDeviceModel());
  CORE_GUARD_OR_RETURN(self);
  settingToast(stored ? "设置成功" : "设置失败");
  isMicAdjusting.set(false);
  isSpeakerAdjusting.set(false);
  // Read back after success and failure alike, so the sliders end on what the host reports.
  core::launch(getNvrVolume(), "NVR volume read");
}

QCoro::Task<void> VolumeLogic::getNvrVolume() {
  auto self = core::guard(this);
  const auto desktop = state_.deviceModel.value();
  auto* devices = deviceProvider();
  if (!desktop || !devices) co_return;
  const auto conf = co_await devices->nvrRelayGetSetConf(desktop->ownDeviceModel());
  CORE_GUARD_OR_RETURN(self);
  // The selection may have changed during the await; a late reply must not fill the sliders of
  // another host.
  if (!conf || state_.deviceModel.value() != desktop) co_return;
  // Integers only: anything else leaves that slider as it was.
  const auto take = [&conf](const char* key, core::Rx<int>& field) {
    const auto found = conf->find(key);
    if (found == conf->end()) {
      // A missing key counts as a valid 0, unlike a value of the wrong type, which makes `take`
      // return false.
      field.set(0);
      return true;
    }
    if (!found->second.is_number_integer()) return false;
    field.set(static_cast<int>(found->second.get<int64_t>()));
    return true;
  };
  // Both results are taken before they are tested, so an unusable microphone value does not keep
  // the speaker value from being stored.
  const bool mic = take("aivalue", state_.tempInVolume);
  const bool speaker = take("aovalue", state_.tempOutVolume);
  if (mic && speaker) nvrVolumeRead.set(true);
}

}  // namespace pages
