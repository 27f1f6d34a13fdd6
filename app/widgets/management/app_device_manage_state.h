// What the top bar of the device-management window reads of that window's state and
// the two rules it shares with the window's page list. The window's controller (a
// SuperPutController over a state with these fields) registers itself as TopBarLogic
// under the tag "AppDeviceManageState".
#pragma once

#include <memory>
#include <string>

#include "core/rx.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace widgets {

class AppDeviceManageState {
 public:
  static constexpr const char* kTypeName = "AppDeviceManageState";

  // The selected device's desktop entry, or none.
  core::Rx<std::shared_ptr<model::DeviceDesktop>> deviceModel;
  bool isNvr = false;       // the selected entry is an NVR
  bool isNvrChild = false;  // a channel of that NVR is selected
  core::Rx<bool> supportWorkingMode{false};
  core::Rx<bool> power_enabled{false};
  // Selected tab per device id (an NVR channel keys by its own id).
  core::RxMap<std::string, int> barCurrentIndex;

  // The selected entry's current model: the channel for an NVR with a channel chosen,
  // else the device's own model; null without a selected device.
  std::shared_ptr<model::DeviceModel> selectedDeviceModel() const;
};

// The management role of the window's controller; it has no operations of its own
// beyond reaching the window's state.
class TopBarLogic {
 public:
  static constexpr const char* kTypeName = "TopBarLogic";
  virtual ~TopBarLogic() = default;
  virtual AppDeviceManageState& manageState() = 0;
};

// False without a selected device; the negation of notShowTF for a device that is no
// NVR; the channel's isNvrSupportRecmode for an NVR channel; false for an NVR itself.
bool deviceSupportsTfRecordSetting(const AppDeviceManageState& state);
// isSupportLowPower true, or supportWorkModeV2 above 0; false for none.
bool deviceSupportsWorkingMode(const model::DeviceModel* model);

}  // namespace widgets
