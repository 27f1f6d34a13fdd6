#include "pages/app_device_working_mode/frequency_cell_logic.h"

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace frequency_cell {
namespace {

using L = SensitivityLevel;
constexpr int64_t kFallbackInterval = 300;

model::IDeviceSettingProvider* frequencySettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

// The sleep-check duration of a level and back.
int64_t durationOf(L level) {
  switch (level) {
    case L::Level3: return 0;
    case L::Level2: return 15;
    case L::Level1: return 30;
    case L::Level4: return 100;
    default: return 15;
  }
}

L levelOfDuration(std::optional<int64_t> duration) {
  switch (duration.value_or(-1)) {
    case 0: return L::Level3;
    case 15: return L::Level2;
    case 30: return L::Level1;
    case 100: return L::Level4;
    default: return L::Level0;
  }
}

}  // namespace
}  // namespace frequency_cell

using namespace frequency_cell;

FrequencyCellLogic::FrequencyCellLogic(AppDeviceWorkingModeState& state, QObject* owner)
    : FrequencyCellLogic(FrequencyChoices{state.sampleFrequenData, state.selectedLevel, state.tempSelectedLevel,
                                          state.tempSleepCheckDuration, [&state] { return state.device(); }},
                         owner) {
  expanded_ = &state.isExpandedFre;
}

bool FrequencyCellLogic::isTriggerIntervalDevice(const model::DeviceModel& device) {
  return device.triggerInterval.value().has_value();
}

void FrequencyCellLogic::refreshFrequencySampleData(const model::DeviceModel& device) {
  std::vector<FrequenModel> choices;
  if (isTriggerIntervalDevice(device)) {
    const QString interval = shell::trKey("间隔");
    choices.push_back({shell::trKey("高"), interval, false, L::Level3, shell::trKey("电池续航最短"), device.triggerIntervalHigh});
    choices.push_back({shell::trKey("中"), interval, false, L::Level2, shell::trKey("电池续航中等"), device.triggerIntervalMiddle});
    choices.push_back({shell::trKey("低"), interval, false, L::Level1, shell::trKey("电池续航更持久"), device.triggerIntervalLow});
  } else {
    choices = classicChoices(device);
  }
  c_.choices.assign(std::move(choices));
}

std::vector<FrequenModel> FrequencyCellLogic::classicChoices(const model::DeviceModel& device) {
  const bool bare = device.id.rfind("OR", 0) == 0;
  const auto sub = [bare](QString text) { return bare ? QString() : text; };
  return {{shell::trKey("频繁"), sub(shell::trKey("运动侦测频率无间隔，始终保持活跃")), false, L::Level3,
           shell::trKey("电池续航最短"), std::nullopt},
          {shell::trKey("一般"), sub(shell::trKey("运动侦测在每次报警后会间隔15S")), false, L::Level2,
           shell::trKey("电池续航中等"), std::nullopt},
          {shell::trKey("定期"), sub(shell::trKey("运动侦测在每次报警后会间隔30S")), false, L::Level1,
           shell::trKey("电池续航更持久"), std::nullopt}};
}

void FrequencyCellLogic::markWhere(const std::function<bool(const FrequenModel&)>& chosen) {
  c_.choices.update([&](std::vector<FrequenModel>& choices) {
    for (FrequenModel& choice : choices) choice.isSelected = chosen(choice);
  });
}

void FrequencyCellLogic::_initSelectModel(const model::DeviceModel& device) {
  const std::optional<int64_t> trigger = device.triggerInterval.value();
  const std::optional<int64_t> duration = device.sleepCheckDuration.value();
  std::optional<L> marked;
  markWhere([&](const FrequenModel& choice) {
    const bool match = trigger ? choice.detectionInterval == trigger : levelOfDuration(duration) == choice.level;
    if (match) marked = choice.level;
    return match;
  });
  if (!marked) return;
  c_.selectedLevel.set(marked);
  c_.tempSelectedLevel = marked;
  c_.tempSleepCheckDuration = trigger ? trigger : duration;
}

QCoro::Task<void> FrequencyCellLogic::getFrequecyDetection(std::shared_ptr<model::DeviceModel> device,
                                                           std::function<bool()> current) {
  const QPointer<QObject> alive = owner_;  // this part goes with its owner
  if (device->supportSleepCheckInterval.value() == 1)
    if (auto* provider = frequencySettings()) (void)co_await provider->getCheckInterval(device);
  if (!device->isSupportLowPower.value().value_or(false))
    if (auto* provider = frequencySettings()) (void)co_await provider->getCheckIntervalV3(device);
  if (!alive || !current()) co_return;
  refreshFrequencySampleData(*device);
  _initSelectModel(*device);
}

QCoro::Task<void> FrequencyCellLogic::clickFrequenCell(size_t index) {
  const std::shared_ptr<model::DeviceModel> device = c_.device();
  if (!device || index >= c_.choices.size()) co_return;
  const FrequenModel choice = c_.choices[index];
  markWhere([&](const FrequenModel& other) { return &other == &c_.choices.value()[index]; });
  c_.selectedLevel.set(choice.level);
  if (!choice.detectionInterval && !isTriggerIntervalDevice(*device))
    co_await _saveLevel2(device, choice);
  else
    co_await _saveTriggerInterval(device, choice);
}

QCoro::Task<void> FrequencyCellLogic::_saveLevel2(std::shared_ptr<model::DeviceModel> device, FrequenModel choice) {
  const QPointer<QObject> alive = owner_;  // this part goes with its owner
  const int64_t duration = durationOf(choice.level);
  device->sleepCheckDuration.set(duration);
  device->sleepCheckIntervalSwitch.set(duration != 0);
  auto* provider = frequencySettings();
  bool accepted = false;
  if (provider) accepted = co_await provider->setSleepCheckInterval(device, duration != 0 ? 1 : 0, duration);
  if (!alive) co_return;
  if (accepted) {
    c_.tempSelectedLevel = c_.selectedLevel.value();
    c_.tempSleepCheckDuration = duration;
    co_return;
  }
  device->sleepCheckDuration.set(c_.tempSleepCheckDuration);
  const std::optional<L> restored =
      c_.tempSleepCheckDuration ? std::optional<L>(levelOfDuration(c_.tempSleepCheckDuration)) : std::nullopt;
  markWhere([&](const FrequenModel& other) { return restored == other.level; });
  c_.selectedLevel.set(c_.tempSelectedLevel);
  widgets::showGetSnackBar(shell::trKey("设置失败"));
}

int64_t FrequencyCellLogic::detectionIntervalOf(const model::DeviceModel& device, const FrequenModel& choice) {
  if (choice.detectionInterval) return *choice.detectionInterval;
  // A preset the camera did not report: the current interval again.
  const int64_t fallback = device.triggerInterval.value().value_or(kFallbackInterval);
  switch (choice.level) {
    case L::Level3: return device.triggerIntervalHigh.value_or(fallback);
    case L::Level2: return device.triggerIntervalMiddle.value_or(fallback);
    case L::Level1: return device.triggerIntervalLow.value_or(fallback);
    default: return fallback;
  }
}

QCoro::Task<void> FrequencyCellLogic::_saveTriggerInterval(std::shared_ptr<model::DeviceModel> device,
                                                           FrequenModel choice) {
  const QPointer<QObject> alive = owner_;  // this part goes with its owner
  const std::optional<int64_t> previous = device->triggerInterval.value();
  const int64_t value = detectionIntervalOf(*device, choice);
  device->triggerInterval.set(value);
  auto* provider = frequencySettings();
  bool accepted = false;
  if (provider) {
    if (device->isSupportLowPower.value().value_or(false))
      accepted = co_await provider->setSleepCheckIntervalV2(device, value);
    else
      accepted = co_await provider->setCheckIntervalV3(device, value);
  }
  if (!alive) co_return;
  if (accepted) {
    c_.tempSelectedLevel = c_.selectedLevel.value();
    c_.tempSleepCheckDuration = value;
    co_return;
  }
  device->triggerInterval.set(previous);
  markWhere([&](const FrequenModel& other) { return previous && other.detectionInterval == previous; });
  c_.selectedLevel.set(c_.tempSelectedLevel);
  widgets::showGetSnackBar(shell::trKey("设置失败"));
}

QString FrequencyCellLogic::getCurrentFrequencyName(const model::DeviceModel& device) {
  if (const auto trigger = device.triggerInterval.value()) {
    if (*trigger == device.triggerIntervalHigh) return shell::trKey("高");
    if (*trigger == device.triggerIntervalMiddle) return shell::trKey("中");
    if (*trigger == device.triggerIntervalLow) return shell::trKey("低");
    return QString::number(*trigger) + QStringLiteral("S");
  }
  switch (device.sleepCheckDuration.value().value_or(-1)) {
    case 0: return shell::trKey("频繁");
    case 15: return shell::trKey("一般");
    case 30: return shell::trKey("定期");
    default: return {};
  }
}

bool FrequencyCellLogic::costsMorePower(const model::DeviceModel& device) {
  if (const auto trigger = device.triggerInterval.value()) return *trigger == device.triggerIntervalHigh;
  return device.sleepCheckDuration.value() == 0;
}

}  // namespace pages
