// What the add-device page keeps (its controller, views and the device log dialog read
// it), and the role through which the centre content finds the page: the add-device
// controller registers itself as CenterContentLogic under the tag "AppAddDeviceState"
// and builds the found-device rows (AddListCell) that the centre content lists.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/rx.h"
#include "widgets/management/device_log_entry.h"

namespace model {
class DeviceModel;
}

namespace widgets {

// One device found on the local network or entered by hand. Every text but the
// password comes from the device's answer (or the user); the password is a secret:
// never logged or shown.
struct WiredModel {
  enum StateBit : int { added = 1, bound = 2, boundToMe = 4 };

  std::string id;
  std::string uid;
  std::string defaultName;  // the name the device answered with
  std::string ip;
  std::string systemVer;
  std::string password;
  std::optional<std::string> name;  // the name chosen for the add
  int orderIndex = 0;               // 1-based, in the order found
  bool isNvr = false;
  bool isManualInput = false;
  int state = 0;  // StateBit values

  const std::string& dname() const { return name ? *name : defaultName; }
  bool has(StateBit bit) const { return (state & bit) != 0; }
  // Every field the search gave but the password.
  std::string toString() const;
  bool operator==(const WiredModel&) const = default;
};

class AppAddDeviceState {
 public:
  static constexpr const char* kTypeName = "AppAddDeviceState";
  using DeviceList = core::RxList<std::shared_ptr<model::DeviceModel>>;

  // `deviceList` is the shared device-list controller's live list; it must outlive
  // the state.
  explicit AppAddDeviceState(DeviceList& deviceList) : deviceList(deviceList) {}

  DeviceList& deviceList;  // the account's devices: decides which found ones are added
  core::Rx<bool> isSearch{false};  // a search of the local network runs
  core::RxList<WiredModel> devices;
  core::RxList<WiredModel> filteredDevices;
  core::Rx<std::string> currentFilter{"all"};
  core::Rx<std::string> currentSortKey{"order"};
  core::Rx<bool> isSortAscending{true};
  core::Rx<std::set<std::string>> selectedDeviceIds;
  core::Rx<int> timeSec{30};

  // Adding devices, as the device log dialog shows it.
  core::RxList<DeviceLogEntry> deviceLogs;
  core::Rx<bool> isAddingDevices{false};
  core::RxList<DeviceProcessResult> successDevices;
  core::RxList<DeviceProcessResult> failedDevices;
  core::Rx<bool> isShowingResults{false};
  core::Rx<bool> isLogDialogOpen{false};
  core::Rx<bool> isCancelled{false};

  // The recorder password question: how often a binding reported a changed password
  // in this page's life, and the text typed.
  core::Rx<int> pwdTime{0};
  core::Rx<std::string> pwdValue{""};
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
