// What the device video sync service asks of a replay page's controller when it pauses
// a page the user left in the background and when the user resumes it. The device-
// recording page's controller registers under this role with the tag "AppLocalPlayState",
// the cloud page's with "AppCloudPlayState" (the names of their page states); the
// service looks the role up at each use and skips a page that is not registered.
#pragma once

#include <QCoroTask>
#include <memory>
#include <string>
#include <vector>

namespace model {
class DeviceModel;
}

namespace widgets {

class IReplayPauseControl {
 public:
  static constexpr const char* kTypeName = "IReplayPauseControl";
  static constexpr const char* kRecordPageTag = "AppLocalPlayState";
  static constexpr const char* kCloudPageTag = "AppCloudPlayState";
  virtual ~IReplayPauseControl() = default;

  // The device models selected on the page (cameras and NVR channels).
  virtual std::vector<std::shared_ptr<model::DeviceModel>> selectedDevices() const = 0;
  // Pauses (play false) or resumes every playing cell of the device on the page.
  virtual QCoro::Task<void> switchPauseSingleDevice(std::string deviceId, bool play) = 0;
};

}  // namespace widgets
