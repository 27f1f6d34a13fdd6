/*
 * Switches humanoid detection and humanoid framing for whichever page supplied the target. Both
 * switches work on the device the target returns at that moment and raise progress flags around
 * the provider calls. Detection is changed in the model before the answer and turned back on
 * refusal, and its run ends by reading framing from the device. The owner pointer guards the
 * flags, since the page can go while a call is waiting.
 */
#include "pages/app_device_working_mode/people_cell_logic.h"

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/confirm_dialogs.h"

namespace pages {
namespace people_cell {
namespace {

constexpr int64_t kShiftedPixel = 300;

model::IDeviceSettingProvider* peopleSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

}  // namespace
}  // namespace people_cell

using namespace people_cell;

PeopleCellLogic::PeopleCellLogic(Target target, QObject* owner)
    : target_(std::move(target)), owner_(owner),
      question_([](QString message) { return widgets::showMotionMessageDialog(nullptr, std::move(message)); }) {}

// The device is fetched through a callback at each use, so a page that changes its device needs no
// new logic object. The lambda and the flags refer to state, which must outlive their use.
PeopleCellLogic::PeopleCellLogic(AppDeviceWorkingModeState& state, QObject* owner)
    : PeopleCellLogic(Target{[&state] { return state.device(); }, state.huamJudgeLoading, state.humanFramLoading},
                      owner) {
  expanded_ = &state.isExpandedPeopleCell;
}

// Both conditions must hold to exclude a camera: shift "1" with pixel 300 gets no framing, while
// shift "1" with another pixel value, or 300 without shift, still does.
bool PeopleCellLogic::framingOffered(const model::DeviceModel& device) {
  if (device.supportHumanoidFrame.value() != 1) return false;
  return !(device.support_pixel_shift.value() == std::optional<std::string>("1") &&
           device.pixel.value() == kShiftedPixel);
}

QCoro::Task<void> PeopleCellLogic::humanoidSwitch(bool on) {
  const QPointer<QObject> alive = owner_;  // this part goes with its owner
  const std::shared_ptr<model::DeviceModel> device = target_.device();
  auto* provider = peopleSettings();
  if (!device || !provider) co_return;
  // Captures alive by value, so it can be called after any wait: once the owner is gone it returns
  // before reading target_.
  const auto busy = [this, alive](bool value) {
    if (!alive) return;
    target_.huamJudgeLoading.set(value);
    target_.humanFramLoading.set(value);
  };
  if (on) {
    busy(true);
    device->humanSwitch.set(true);
    const bool ok = co_await provider->setHuanoidDetection(device, 1);
    if (!ok) device->humanSwitch.set(false);
  } else {
    const QString message =
        shell::trKey("关闭后，该设备不再只是针对人体形状进行运动侦测和录像，这可能会增加误报概率，提高电池电力消耗。");
    const std::optional<bool> answer = co_await question_(message);
    // Closing the question without an answer leaves the device alone. The flags are not raised
    // yet, so there is nothing to lower.
    if (!answer) co_return;
    provider = peopleSettings();
    if (!provider) co_return;
    busy(true);
    if (*answer) {
      device->humanSwitch.set(false);
      const bool ok = co_await provider->setHuanoidDetection(device, 0);
      (void)co_await provider->setHumanFraming(device, 0);
      if (!ok) device->humanSwitch.set(true);
    } else {
      // An explicit "no" sends "on" again rather than just returning, so model and device are both
      // set to on.
      device->humanSwitch.set(true);
      const bool ok = co_await provider->setHuanoidDetection(device, 1);
      if (!ok) device->humanSwitch.set(false);
    }
  }
  (void)co_await provider->getHumanFraming(device);
  // Lowered only after the read-back, so the rows stay busy until the framing value has been asked
  // for.
  busy(false);
}

QCoro::Task<void> PeopleCellLogic::setHumanFraming(bool on) {
  const QPointer<QObject> alive = owner_;  // this part goes with its owner
  const std::shared_ptr<model::DeviceModel> device = target_.device();
  auto* provider = peopleSettings();
  if (!device || !provider) co_return;
  target_.humanFramLoading.set(true);
  (void)co_await provider->setHumanFraming(device, on ? 1 : 0);
  if (alive) target_.humanFramLoading.set(false);
}

}  // namespace pages
