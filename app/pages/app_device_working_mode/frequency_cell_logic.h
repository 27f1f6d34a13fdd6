// The detection-frequency row of the working-mode page for devices with a sleep check
// interval or a trigger interval: its three choices, the mark of the current one, the
// reads of the refresh and the saves. A choice is marked at once; a refusal puts back
// the last confirmed value and mark and says "设置失败".
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "pages/app_device_working_mode/app_device_working_mode_state.h"

namespace pages {

// The list and marks one page keeps for these choices, and its selected device.
struct FrequencyChoices {
  core::RxList<FrequenModel>& choices;
  core::Rx<std::optional<SensitivityLevel>>& selectedLevel;
  std::optional<SensitivityLevel>& tempSelectedLevel;
  std::optional<int64_t>& tempSleepCheckDuration;
  std::function<std::shared_ptr<model::DeviceModel>()> device;
};

class FrequencyCellLogic {
 public:
  static constexpr const char* kTypeName = "FrequencyCellLogic";

  // `owner` holds the state; nothing touches the state once it is gone.
  FrequencyCellLogic(AppDeviceWorkingModeState& state, QObject* owner);
  FrequencyCellLogic(FrequencyChoices choices, QObject* owner) : c_(std::move(choices)), owner_(owner) {}

  // The intervals from the device, then the choices rebuilt and marked (when `current`
  // still says so after the reads).
  QCoro::Task<void> getFrequecyDetection(std::shared_ptr<model::DeviceModel> device, std::function<bool()> current);
  void refreshFrequencySampleData(const model::DeviceModel& device);
  void _initSelectModel(const model::DeviceModel& device);
  void clickMotionCellFrequency() {
    if (expanded_) expanded_->set(!expanded_->value());
  }
  // Marks the choice at `index` and saves it.
  QCoro::Task<void> clickFrequenCell(size_t index);

  static bool isTriggerIntervalDevice(const model::DeviceModel& device);
  // The three frequency steps by alarm level (no subtitles for ids beginning with "OR").
  static std::vector<FrequenModel> classicChoices(const model::DeviceModel& device);
  static QString getCurrentFrequencyName(const model::DeviceModel& device);
  // Whether the current interval is the one that costs the most power.
  static bool costsMorePower(const model::DeviceModel& device);
  static int64_t detectionIntervalOf(const model::DeviceModel& device, const FrequenModel& choice);

 private:
  QCoro::Task<void> _saveLevel2(std::shared_ptr<model::DeviceModel> device, FrequenModel choice);
  QCoro::Task<void> _saveTriggerInterval(std::shared_ptr<model::DeviceModel> device, FrequenModel choice);
  void markWhere(const std::function<bool(const FrequenModel&)>& chosen);

  FrequencyChoices c_;
  core::Rx<bool>* expanded_ = nullptr;  // the working-mode page's folding row
  QPointer<QObject> owner_;
};

}  // namespace pages
