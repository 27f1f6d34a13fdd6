// The memory-card recording tab's state, shared by its controller, its parts and its
// views. `deviceModel` is the device-management window's own selection (the same
// object), so that window's selection is this tab's input.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/rx.h"
#include "pages/app_device_tf_video/nvr_video_conf.h"
#include "pages/app_device_tf_video/tf_video_rules.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace widgets {
class AppDeviceManageState;
}

namespace pages {

class AppDeviceTfVideoState {
 public:
  static constexpr const char* kTypeName = "AppDeviceTfVideoState";

  // Takes the selection from the registered device-management controller's state.
  AppDeviceTfVideoState();
  explicit AppDeviceTfVideoState(widgets::AppDeviceManageState& manage);

  widgets::AppDeviceManageState& manage() const { return manage_; }
  // The camera, or the NVR channel selected in the window.
  std::shared_ptr<model::DeviceModel> device() const;
  // The selection is an NVR (its channel's settings live on the NVR).
  bool isNvr() const;

  core::Rx<std::shared_ptr<model::DeviceDesktop>>& deviceModel;
  core::Rx<bool> isFormating{false};
  core::Rx<std::optional<RecordType>> recordType;
  core::Rx<int> formatProgress{1};
  core::Rx<bool> capacity{true};
  core::Rx<bool> pattern{true};
  core::Rx<bool> Recording{true};
  core::Rx<bool> format{true};
  core::Rx<bool> supportWorkModeV2{false};

  core::Rx<NvrVideoConfModel> nvrVideoConf;
  core::Rx<bool> isAnyTime{true};
  core::Rx<std::string> recCus{nvr_record::emptyGrid()};

 private:
  widgets::AppDeviceManageState& manage_;
};

}  // namespace pages
