// The detection and alarm tab's state, shared by its controller, its parts and the tab
// view. `deviceModel` is the device-management window's own selection (the same
// object), so that window's selection is this tab's input.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "core/rx.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace widgets {
class AppDeviceManageState;
}

namespace pages {

// The alarm-sound name of the current detection type of one device.
struct SoundConfigModel {
  std::string id;
  core::Rx<std::optional<QString>> deviceSoundName;
};

class AppDeviceMonitorState {
 public:
  static constexpr const char* kTypeName = "AppDeviceMonitorState";

  // Takes the selection from the registered device-management controller's state.
  AppDeviceMonitorState();
  explicit AppDeviceMonitorState(widgets::AppDeviceManageState& manage);

  widgets::AppDeviceManageState& manage() const { return manage_; }
  std::shared_ptr<model::DeviceModel> device() const;

  core::Rx<std::shared_ptr<model::DeviceDesktop>>& deviceModel;
  std::shared_ptr<SoundConfigModel> soundConfigModel;
  core::Rx<bool> isApDevice{false};

  // The account's monitor-page switches m1..m13 (rows shown under each).
  core::Rx<bool> sys_setting_monitor_alarmSwith{true};
  core::Rx<bool> sys_setting_monitor_distance{true};
  core::Rx<bool> sys_setting_monitor_frequency{true};
  core::Rx<bool> sys_setting_monitor_wandering{true};
  core::Rx<bool> sys_setting_monitor_humanoid{true};
  core::Rx<bool> sys_setting_monitor_cloudVideo{true};
  core::Rx<bool> sys_setting_monitor_videoTime{true};
  core::Rx<bool> sys_setting_monitor_devalarmsound{true};
  core::Rx<bool> sys_setting_monitor_whiteLight{true};
  core::Rx<bool> sys_setting_monitor_sire{true};
  core::Rx<bool> sys_setting_monitor_redBlue{true};
  core::Rx<bool> sys_setting_monitor_alarmZoom{true};
  core::Rx<bool> sys_setting_monitor_alarmTime{true};

  core::Rx<int64_t> lowpoeCloud{0};
  // The framing and tracking rows' switches of the account's AI block.
  core::Rx<bool> sys_setting_pinpoint{true};
  core::Rx<bool> sys_setting_track{true};

  // The applied detection-time choice ("0" all day .. "3" custom), shown by the plan rows.
  core::Rx<std::optional<QString>> local_detection_select;
  core::Rx<std::optional<bool>> cloudSwitchLong;
  core::Rx<bool> isOpenLong{true};

  // The vehicle detection row.
  core::Rx<bool> isSupportVehicleDetection{false};
  core::Rx<bool> isEnableVehicleDetection{false};
  core::Rx<bool> isEnableVehicleDetectionFrameOid{false};
  core::Rx<bool> isVehicleDetectionLoading{false};
  core::Rx<bool> isVehicleDetectionFrameOidLoading{false};

 private:
  widgets::AppDeviceManageState& manage_;
};

}  // namespace pages
