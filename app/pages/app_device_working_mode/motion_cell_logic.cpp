/*
 * Keeps the row of motion-frequency choices in step with the device's alarm level. Opening the row
 * marks the choice that fits the level and stores both as the confirmed pair. A click moves the
 * mark and the model first, then waits for the provider. Acceptance makes the new values the
 * confirmed pair, and refusal restores level and mark from the old one.
 */
#include "pages/app_device_working_mode/motion_cell_logic.h"

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace motion_cell {
namespace {

using L = SensitivityLevel;

// Level0 maps to 0, which the click handler uses to tell "off" from a real level.
int64_t alarmLevelOf(L level) {
  switch (level) {
    case L::Level1: return 1;
    case L::Level2: return 2;
    case L::Level3: return 3;
    default: return 0;
  }
}

// An absent level becomes -1 and lands on Level0, as does a number outside 1 to 3: 2 gives Level2,
// 7 gives Level0.
L levelOfAlarm(std::optional<int64_t> level) {
  switch (level.value_or(-1)) {
    case 1: return L::Level1;
    case 2: return L::Level2;
    case 3: return L::Level3;
    default: return L::Level0;
  }
}

}  // namespace
}  // namespace motion_cell

using namespace motion_cell;

void MotionCellLogic::_initSelectModel(const model::DeviceModel& device) {
  const std::optional<int64_t> level = device.alarmLevel.value();
  if (!level) return;
  std::optional<L> marked;
  state_.sampleFrequenData.update([&](std::vector<FrequenModel>& choices) {
    for (FrequenModel& choice : choices)
      if (levelOfAlarm(level) == choice.level) {
        choice.isSelected = true;
        marked = choice.level;
      }
  });
  // Without a matching choice the selection and the confirmed pair stay as they were.
  if (!marked) return;
  state_.selectedLevel.set(marked);
  state_.tempSelectedLevel = marked;
  state_.tempAlarmLevel = level;
}

QCoro::Task<void> MotionCellLogic::clickMotionFrequenCell(size_t index) {
  const QPointer<QObject> alive = owner_;  // this part goes with its owner
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device || index >= state_.sampleFrequenData.size()) co_return;
  const L level = state_.sampleFrequenData[index].level;
  state_.sampleFrequenData.update([index](std::vector<FrequenModel>& choices) {
    // Rewrites every entry, so exactly one choice is marked afterwards.
    for (size_t i = 0; i < choices.size(); ++i) choices[i].isSelected = i == index;
  });
  state_.selectedLevel.set(level);
  const int64_t alarm = alarmLevelOf(level);
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  bool accepted = false;
  // Levels 1 to 3 go out through the alarm-level call. Level0 instead turns push off and sends
  // that one field by name.
  if (alarm != 0) {
    device->alarmLevel.set(alarm);
    if (provider) accepted = co_await provider->alarmLever(device);
  } else {
    device->push.set(false);
    device->alarmLevel.set(0);
    const std::string field = "push";
    if (provider) accepted = co_await provider->updateDeviceInfo(device, field);
  }
  // The page may have closed during the wait; state_ is a plain reference, so it must not be
  // touched from here on unless the owner is still there.
  if (!alive) co_return;
  if (accepted) {
    state_.tempSelectedLevel = state_.selectedLevel.value();
    state_.tempAlarmLevel = device->alarmLevel.value();
    co_return;
  }
  device->alarmLevel.set(state_.tempAlarmLevel);
  const std::optional<int64_t> restored = state_.tempAlarmLevel;
  state_.sampleFrequenData.update([&](std::vector<FrequenModel>& choices) {
    // The check on restored matters: levelOfAlarm turns an absent level into Level0, which would
    // otherwise mark that choice when no level was ever confirmed.
    for (FrequenModel& choice : choices) choice.isSelected = restored && levelOfAlarm(restored) == choice.level;
  });
  state_.selectedLevel.set(state_.tempSelectedLevel);
  widgets::showGetSnackBar(shell::trKey("设置失败"));
}

// Level 0, an unknown number or no level gives an empty text.
QString MotionCellLogic::getLevelName1(std::optional<int64_t> level) {
  switch (level.value_or(-1)) {
    case 1: return shell::trKey("定期");
    case 2: return shell::trKey("一般");
    case 3: return shell::trKey("频繁");
    default: return {};
  }
}

}  // namespace pages
