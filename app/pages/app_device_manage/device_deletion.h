// Deleting a device from the account (or ending its sharing) and clearing what the
// client keeps of it: the provider's deletion awaited at most 6 s and never cancelled,
// an NVR that cannot be reached counting as deleted (its local traces removed by the
// caller's clean-up), then the follow-ups, each awaited at most 3 s. The device list
// and the settings page delete through it.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace model {
class DeviceModel;
}
namespace widgets {
class AppDeviceManageState;
}

namespace pages {

struct DeviceDeletion {
  static constexpr std::chrono::seconds kDeleteLimit{6};
  static constexpr std::chrono::seconds kFollowUpLimit{3};

  std::shared_ptr<model::DeviceModel> device;
  bool isNvr = false;
  // Removes an unreachable NVR from the client when its deletion counts as done.
  std::function<void()> cleanupOfflineNvr;
};

// True when the deletion counts as done (the follow-ups have then run).
QCoro::Task<bool> deleteDeviceAndTraces(DeviceDeletion deletion);

// One deletion of a device at a time, wherever it starts: the management window's
// per-id flag, which its list and the settings page both set while they delete (the
// list's item is disabled meanwhile).
bool isDeviceBeingDeleted(const widgets::AppDeviceManageState& state, const std::string& id);

}  // namespace pages
