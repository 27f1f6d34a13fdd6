// What the centre content and the device log dialog of the add-device page read of
// that page's state, and the role through which the centre content finds the page: the
// add-device controller registers itself as CenterContentLogic under the tag
// "AppAddDeviceState" and builds the found-device rows (AddListCell) that the centre
// content lists.
#pragma once

#include <QWidget>
#include <string>

#include "core/rx.h"
#include "widgets/management/device_log_entry.h"

namespace widgets {

// One device found on the local network or entered by hand. The password is a secret:
// never logged or shown.
struct WiredModel {
  std::string id;
  std::string name;
  std::string address;
  std::string version;
  std::string password;
  bool isNvr = false;
};

class AppAddDeviceState {
 public:
  static constexpr const char* kTypeName = "AppAddDeviceState";

  core::Rx<bool> isSearch{false};  // a search of the local network runs
  core::RxList<WiredModel> devices;
  core::RxList<WiredModel> filteredDevices;
  core::Rx<std::string> currentFilter{"all"};

  // Adding devices, as the device log dialog shows it.
  core::RxList<DeviceLogEntry> deviceLogs;
  core::Rx<bool> isAddingDevices{false};
  core::RxList<DeviceProcessResult> successDevices;
  core::RxList<DeviceProcessResult> failedDevices;
  core::Rx<bool> isShowingResults{false};
  core::Rx<bool> isLogDialogOpen{false};
  core::Rx<bool> isCancelled{false};
};

class CenterContentLogic {
 public:
  static constexpr const char* kTypeName = "CenterContentLogic";
  virtual ~CenterContentLogic() = default;
  virtual AppAddDeviceState& addDeviceState() = 0;
  // The page's row of one found device (AddListCell), `order` counting from 1.
  virtual QWidget* buildAddListCell(const WiredModel& model, int order) = 0;
};

}  // namespace widgets
