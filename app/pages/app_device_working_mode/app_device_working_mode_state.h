// The working-mode page's state, shared by its controller, its parts and the page view.
// `deviceModel` is the device-management page's own selection (the same object), so
// that page's selection is this page's input.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/rx.h"
#include "model/view_model/device_field_types.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace widgets {
class AppDeviceManageState;
}

namespace pages {

// A record-length choice; duration 1 is the automatic option.
struct VideoDurationModel {
  QString title;
  QString subtitle;
  bool isSelected = false;
  int duration = 0;
  bool operator==(const VideoDurationModel&) const = default;
};

// A detection-frequency level; Level3 the most frequent, Level0 matches no choice.
enum class SensitivityLevel { Level0, Level1, Level2, Level3, Level4 };

// A detection-frequency choice; `detectionInterval` only on trigger-interval devices.
struct FrequenModel {
  QString title;
  QString subtitle;
  bool isSelected = false;
  SensitivityLevel level = SensitivityLevel::Level0;
  QString markTitle;
  std::optional<int64_t> detectionInterval;
  bool operator==(const FrequenModel&) const = default;
};

class AppDeviceWorkingModeState {
 public:
  static constexpr const char* kTypeName = "AppDeviceWorkingModeState";

  // Takes the selection from the registered device-management controller's state.
  AppDeviceWorkingModeState();
  explicit AppDeviceWorkingModeState(widgets::AppDeviceManageState& manage);

  widgets::AppDeviceManageState& manage() const { return manage_; }
  std::shared_ptr<model::DeviceModel> device() const;

  core::Rx<std::shared_ptr<model::DeviceDesktop>>& deviceModel;

  // The account's power-page switches p1..p6.
  core::Rx<bool> sys_setting_power_mode{true};
  core::Rx<bool> sys_setting_motion_detection{true};
  core::Rx<bool> sys_setting_detection_frequency{true};
  core::Rx<bool> sys_setting_recording_length{true};
  core::Rx<bool> sys_setting_human{true};
  core::Rx<bool> sys_setting_awaken{true};

  core::Rx<bool> huamJudgeLoading{false};
  core::Rx<bool> humanFramLoading{false};

  // V2 work modes offered (from the device's support bits).
  core::Rx<bool> supportWorkModeV2{false};
  core::Rx<bool> ecoModeV2{false};
  core::Rx<bool> aovModeV2{false};
  core::Rx<bool> continuousPowerModeV2{false};

  core::RxList<VideoDurationModel> sampleData;
  core::Rx<int> videoDuration{5};

  core::RxList<FrequenModel> sampleFrequenData;
  core::Rx<std::optional<SensitivityLevel>> selectedLevel;
  std::optional<SensitivityLevel> tempSelectedLevel;
  std::optional<int64_t> tempSleepCheckDuration;
  core::Rx<bool> isExpandedFre{false};
  core::Rx<bool> isExpandedVideoCell{false};
  core::Rx<bool> isExpandedMotion{false};
  core::Rx<bool> isExpandedPeopleCell{false};
  std::optional<int64_t> tempAlarmLevel;

 private:
  widgets::AppDeviceManageState& manage_;
};

}  // namespace pages
