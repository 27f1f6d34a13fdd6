// The selection state of the device-management window, read by its top bar, its two
// panes and every tab page, and the two rules the top bar shares with the window's
// page list. The window's controller (a SuperPutController over this state) registers
// its roles, TopBarLogic among them, under the tag "AppDeviceManageState". The
// reactive fields are made with the state and never replaced: the tab pages hold
// references to them for the controller's life.
#pragma once

#include <cstdint>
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

  // Selected tab per device id (an NVR channel keys by its own id); none means 0.
  core::RxMap<std::string, int> barCurrentIndex;
  // Position of the selection in the device list's filtered list; -1 after a deletion.
  core::Rx<int> selectedDeviceIndex{-1};
  // The selected device's desktop entry, or none.
  core::Rx<std::shared_ptr<model::DeviceDesktop>> deviceModel;
  // Raised by one each time a selection has been connected (an NVR channel woken).
  core::Rx<int64_t> selectedDeviceRevision{0};
  bool isNvr = false;       // the selected entry is an NVR
  bool isNvrChild = false;  // a channel of that NVR is selected
  // Intercom mode of the selected device, read on selection.
  core::Rx<bool> currentIntercom{true};
  // Gate of the working-mode tab; nothing changes it.
  core::Rx<bool> power_enabled{true};
  core::Rx<bool> supportWorkingMode{false};
  // Per device id, true while a deletion of that device runs.
  core::RxMap<std::string, bool> deleteFlag;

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

// The state of the management top bar registered under TopBarLogic's type name (the
// device management page's); the pages of the management area read the same one.
AppDeviceManageState& registeredManageState();

// False without a selected device; the negation of notShowTF for a device that is no
// NVR; the NVR host's isNvrSupportRecmode for an NVR channel (only the host's device
// information sets it); false for an NVR itself.
bool deviceSupportsTfRecordSetting(const AppDeviceManageState& state);
// isSupportLowPower true, or supportWorkModeV2 above 0; false for none.
bool deviceSupportsWorkingMode(const model::DeviceModel* model);

}  // namespace widgets
