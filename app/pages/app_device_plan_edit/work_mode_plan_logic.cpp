/*
 * Lets the user pick a working mode and writes it into the state as the last step, so every
 * earlier return leaves the plan's type as it was. Choosing AOV under full-colour night vision
 * first needs consent and then changes the device's night vision in two sends. The interval page
 * is opened separately and works on the editor's own index object.
 */
#include "pages/app_device_plan_edit/work_mode_plan_logic.h"

#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "core/navigator.h"
#include "model/interface/i_device_setting_provider.h"
#include "pages/app_doorbell_time_space/app_doorbell_time_space_args.h"
#include "pages/app_doorbell_time_space/app_doorbell_time_space_config.h"
#include "translations/tr.h"
#include "widgets/message_dialog/navigator_dialog.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

namespace {
constexpr std::chrono::milliseconds kNightModePause{500};
constexpr int64_t kFullColourNightVision = 1;
constexpr int64_t kSmartNightVision = 2;
}  // namespace

WorkModePlanLogic::WorkModePlanLogic(AppDevicePlanEditState& state,
                                     std::function<model::IDeviceSettingProvider*()> settings,
                                     ShowOptions showOptions, AskNightVision askNightVision)
    : state_(state),
      settings_(std::move(settings)),
      show_options_(std::move(showOptions)),
      ask_night_vision_(std::move(askNightVision)) {}

QCoro::Task<void> WorkModePlanLogic::clickSelectWorkMode() {
  const std::weak_ptr<int> alive = alive_;
  const model::ModelPtr device = state_.deviceModel.value();
  if (!device) co_return;
  // Kept in the coroutine's frame, because the chooser gets it by reference and is awaited.
  const std::vector<plans::WorkModePlanOption> options = plans::WorkModePlanUtils::modeOptions(*device);
  if (options.empty()) {
    widgets::showGetSnackBar(shell::trKey("当前设备不支持工作模式计划"));
    co_return;
  }
  const plans::PlanType current = state_.planType.value();
  const std::optional<plans::WorkModePlanOption> chosen = co_await show_options_(options, current);
  if (!chosen || alive.expired()) co_return;
  const plans::PlanType type = chosen->planType;
  if (type == plans::PlanType::aov && device->night_vision_mode.value() == kFullColourNightVision) {
    const std::optional<bool> agreed = co_await ask_night_vision_();
    // A refusal or dismissal ends the choice before anything on the device changes.
    if (agreed != true || alive.expired()) co_return;
    // The device's night vision changes now, whether or not the plan is saved.
    device->night_vision_mode.set(kSmartNightVision);
    // The provider is looked up before each send; the answers are not looked at.
    const auto settings = settings_;
    // Uses only locals, so once agreed, both sends are still attempted if the editor closes; the
    // alive test waits until after them.
    if (model::IDeviceSettingProvider* provider = settings()) (void)co_await provider->fullColorNightMode(device);
    co_await core::sleepFor(kNightModePause);
    device->nightMode.set(true);
    if (model::IDeviceSettingProvider* provider = settings()) (void)co_await provider->nightMode(device);
    if (alive.expired()) co_return;
  }
  state_.planType.set(type);
}

bool WorkModePlanLogic::clickAovInterval() {
  core::Navigator* dialog = core::Navigator::byId(widgets::kPlanNavigatorId);
  if (!dialog) return false;
  // Passes the pointer to the index, so a change made through it is what saveWorkModePlan later
  // reads.
  dialog->pushNamed(QString::fromLatin1(AppDoorbellTimeSpaceConfig::kRoute),
                    AppDoorbellTimeSpaceArgs{state_.deviceModel.value(), 1, state_.selectedIndexAOV});
  return true;
}

}  // namespace pages
