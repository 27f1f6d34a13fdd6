#include "pages/app_device_monitor/frequency_level_logic.h"

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_working_mode/frequency_cell_logic.h"
#include "pages/app_device_working_mode/motion_cell_logic.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace frequency_level {
namespace {

using L = SensitivityLevel;

int64_t alarmLevelOf(L level) {
  switch (level) {
    case L::Level1: return 1;
    case L::Level2: return 2;
    case L::Level3: return 3;
    default: return 0;
  }
}

L levelOfAlarm(std::optional<int64_t> level) {
  switch (level.value_or(-1)) {
    case 1: return L::Level1;
    case 2: return L::Level2;
    case 3: return L::Level3;
    default: return L::Level0;
  }
}

}  // namespace
}  // namespace frequency_level

using namespace frequency_level;

FrequencyLevelLogic::FrequencyLevelLogic(AppDeviceMonitorState& state, QObject* owner) : state_(state), owner_(owner) {}

QString FrequencyLevelLogic::getLevelName1(std::optional<int64_t> level) {
  if (level == 0) return shell::trKey("不通知");
  return MotionCellLogic::getLevelName1(level);
}

void FrequencyLevelLogic::_initSampleData() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  sampleData = device ? FrequencyCellLogic::classicChoices(*device) : std::vector<FrequenModel>{};
}

void FrequencyLevelLogic::markLevel(std::optional<SensitivityLevel> level) {
  for (FrequenModel& choice : sampleData) choice.isSelected = level && choice.level == *level;
  if (selectedLevel.value() == level) selectedLevel.refresh();
  else selectedLevel.set(level);
}

void FrequencyLevelLogic::initSelectFrequenModel() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  for (FrequenModel& choice : sampleData) choice.isSelected = false;
  const std::optional<int64_t> level = device ? device->alarmLevel.value() : std::nullopt;
  if (!level) return selectedLevel.refresh();
  bool found = false;
  for (const FrequenModel& choice : sampleData) found = found || choice.level == levelOfAlarm(level);
  if (!found) return selectedLevel.refresh();
  markLevel(levelOfAlarm(level));
  tempSelectedLevel = levelOfAlarm(level);
  tempAlarmLevel = level;
}

QCoro::Task<bool> FrequencyLevelLogic::clickFrequenCell(size_t index) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device || index >= sampleData.size()) co_return false;
  const L level = sampleData[index].level;
  markLevel(level);
  device->alarmLevel.set(alarmLevelOf(level));
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  const bool accepted = provider && co_await provider->alarmLever(device);
  if (!alive) co_return false;
  if (accepted) {
    tempSelectedLevel = level;
    tempAlarmLevel = device->alarmLevel.value();
    co_return true;
  }
  // Back to what the camera last confirmed, on the camera's own model.
  device->alarmLevel.set(tempAlarmLevel);
  if (state_.device() == device) markLevel(tempSelectedLevel);
  widgets::showGetSnackBar(shell::trKey("设置失败"));
  co_return false;
}

}  // namespace pages
