// The device information page's state ("健康" tab of the device-management window):
// the selection (the device-management page's own value), the account's row switches
// h1..h10, the LAN address once found, and the firmware dialogs' acknowledgement.
#pragma once

#include <QString>
#include <memory>

#include "core/rx.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace widgets {
class AppDeviceManageState;
}

namespace pages {

class AppDeviceHealthState {
 public:
  static constexpr const char* kTypeName = "AppDeviceHealthState";

  // Takes the selection from the registered device-management controller's state.
  AppDeviceHealthState();
  explicit AppDeviceHealthState(widgets::AppDeviceManageState& manage);

  widgets::AppDeviceManageState& manage() const { return manage_; }
  std::shared_ptr<model::DeviceModel> device() const;

  core::Rx<std::shared_ptr<model::DeviceDesktop>>& deviceModel;

  core::Rx<bool> buttonEnable{false};
  core::Rx<QString> networkInterface;
  core::Rx<bool> sys_setting_health_power{true};        // h1
  core::Rx<bool> sys_setting_health_battery{true};      // h2
  core::Rx<bool> sys_setting_health_powerh5{true};      // h3
  core::Rx<bool> sys_setting_health_signl{true};        // h4
  core::Rx<bool> sys_setting_health_netname{true};      // h5
  core::Rx<bool> sys_setting_health_id{true};           // h7
  core::Rx<bool> sys_setting_health_mac{true};          // h8
  core::Rx<bool> sys_setting_health_activation{false};  // h9
  core::Rx<bool> sys_setting_health_MCU{true};          // h10
  core::Rx<bool> activeTimeVisible{false};
  core::Rx<bool> firmwareUpdateMode{false};
  QString appName;  // translated when the state is made

 private:
  widgets::AppDeviceManageState& manage_;
};

}  // namespace pages
