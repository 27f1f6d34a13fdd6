#include "pages/app_device_monitor/frequency_detection_logic.h"

#include <functional>

#include "model/view_model/device_model.h"
#include "translations/tr.h"

namespace pages {

FrequencyDetectionLogic::FrequencyDetectionLogic(AppDeviceMonitorState& state, QObject* owner,
                                                 std::optional<SensitivityLevel>& tempSelectedLevel)
    : state_(state),
      owner_(owner),
      cells_(FrequencyChoices{sampleData2, selectedLevel2, tempSelectedLevel, tempSleepCheckDuration,
                              [&state] { return state.device(); }},
             owner) {}

void FrequencyDetectionLogic::initFrequency2SampleData() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) return sampleData2.assign({});
  cells_.refreshFrequencySampleData(*device);
  cells_._initSelectModel(*device);
}

QCoro::Task<void> FrequencyDetectionLogic::getFrequecyDetection() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return;
  AppDeviceMonitorState* state = &state_;
  // Built before the await: g++ 12 releases a capture made inside the co_await
  // expression twice, which let go of the camera's model under its owner.
  std::function<bool()> current = [state, device] { return state->device() == device; };
  QCoro::Task<void> reading = cells_.getFrequecyDetection(device, std::move(current));
  co_await std::move(reading);
}

bool FrequencyDetectionLogic::showsIntervalList(const model::DeviceModel& device) {
  return device.triggerInterval.value().has_value() || device.supportSleepCheckInterval.value() == 1;
}

QString FrequencyDetectionLogic::getLevelName2(std::optional<int64_t> seconds) {
  switch (seconds.value_or(-1)) {
    case 0: return shell::trKey("频繁");
    case 15: return shell::trKey("一般");
    case 30: return shell::trKey("定期");
    case 100: return shell::trKey("自动");
    default: return {};
  }
}

QString FrequencyDetectionLogic::getLevelNameV3(const model::DeviceModel& device, int64_t seconds) {
  if (seconds == device.triggerIntervalHigh) return shell::trKey("高");
  if (seconds == device.triggerIntervalMiddle) return shell::trKey("中");
  return shell::trKey("低");
}

QString FrequencyDetectionLogic::rowName(const model::DeviceModel& device) {
  if (const auto trigger = device.triggerInterval.value()) return getLevelNameV3(device, *trigger);
  return getLevelName2(device.sleepCheckDuration.value());
}

}  // namespace pages
