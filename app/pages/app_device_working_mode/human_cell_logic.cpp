/*
 * Each switch runs as one coroutine: the alarm level is set in the model and sent, then the push
 * flag is set and written to the device record. With people detection a second coroutine starts
 * that nobody waits for. It reads the motion plans and sends them back with another enable value.
 * The provider is looked up before each use and may be null.
 */
#include "pages/app_device_working_mode/human_cell_logic.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_plan_common/plan_type.h"
#include "pages/app_device_working_mode/app_device_working_mode_state.h"
#include "translations/tr.h"
#include "widgets/message_dialog/confirm_dialogs.h"

namespace pages {
namespace human_cell {
namespace {

constexpr int64_t kLevelWhenOn = 2;

model::IDeviceSettingProvider* humanSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

}  // namespace
}  // namespace human_cell

using namespace human_cell;

HumanCellLogic::HumanCellLogic(AppDeviceWorkingModeState& state)
    : state_(state),
      question_([](QString message) { return widgets::showMotionMessageDialog(nullptr, std::move(message)); }) {}

// A missing level counts as 1, so the switch shows off only for a reported 0.
bool HumanCellLogic::isOn(const model::DeviceModel& device) { return device.alarmLevel.value().value_or(1) != 0; }

QCoro::Task<void> HumanCellLogic::controlAlarmStatus1(bool on) {
  // This shared pointer keeps the device alive through the waits, whatever the page selects
  // meanwhile.
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return;
  if (!on) {
    const QString message = shell::trKey("该设备将不再进行运动监测和录像，停止给手机推送消息，确定关闭吗？");
    const std::optional<bool> answer = co_await question_(message);
    // A dialog closed without an answer gives an empty optional, which also differs from true, so
    // nothing has been changed yet when this returns.
    if (answer != true) co_return;
  }
  device->alarmLevel.set(on ? kLevelWhenOn : 0);
  if (auto* provider = humanSettings()) (void)co_await provider->ControlAlarmPush(device);
  device->push.set(on);
  if (auto* provider = humanSettings()) {
    const std::string field = "push";
    (void)co_await provider->updateDeviceInfo(device, field);
  }
  if (device->supportPeopleDetection.value() == 1)
    core::launch(selectedMotionTypeEnable(device, on ? kMotionPushOn : kMotionPushOff), "motion alarm plans");
}

QCoro::Task<bool> HumanCellLogic::selectedMotionTypeEnable(std::shared_ptr<model::DeviceModel> device, int64_t kind) {
  auto* provider = humanSettings();
  if (!provider) co_return false;
  const bool read = co_await provider->getMotionAlarmPlan(device);
  if (!read) co_return false;
  model::IntList words;
  // A plan without a sum still takes its place as -1, so later plans keep their positions: sums 5,
  // none, 9 give 5, -1, 9.
  for (const model::PlanModel& plan : plans::plansOf(device->actionPlans)) words.push_back(plan.sum.value_or(-1));
  words = plans::padToSlots(std::move(words));
  // Looked up again because the service may have gone while the read was waiting.
  provider = humanSettings();
  if (!provider) co_return false;
  co_return co_await provider->setMotionAlarmPlan(device, words, kind);
}

}  // namespace pages
