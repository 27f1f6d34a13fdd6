// Live play of a camera: the start with its capacity check, resolution, stream command
// and native player's start; the stop of one camera with its recording and stream; the
// stop of many devices in groups; the cells and marks a stopped camera leaves. Owned by
// the page's controller; UI thread only. Every operation that awaits holds a guard of
// this part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace core {
class KvStore;
}
namespace model {
class DeviceDesktop;
}
namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

class AppVideoPreviewState;
class LiveDeviceDirectory;
class LiveExtensionWindowService;
class LivePlacementSources;
class LivePtzTargets;
class LiveReconnectLogic;
class LiveRecordingLogic;
class LiveTimeLimitLogic;
class MainCellAllocator;
class SavedLivePositions;

// The options of a live start.
struct LiveStartOptions {
  bool allowExtensionWindow = true;
  std::set<int> allowedSavedConflictPositions;
  bool automaticReconnect = false;
  bool checkCapacity = true;
  std::optional<std::vector<int>> fixedChannelPositions;
};

// What a camera's live play asks of the page: the wait for the native player's start
// (false once the page closed) and the play-all switch of an NVR among the stopped
// devices.
class LiveCameraPlayRequests {
 public:
  virtual ~LiveCameraPlayRequests() = default;
  virtual QCoro::Task<bool> waitForPlayerStart() = 0;
  virtual QCoro::Task<void> switchNvrPlayAll(std::shared_ptr<model::DeviceDesktop> nvr, bool on) = 0;
};

struct LiveCameraPlayNeeds {
  AppVideoPreviewState& state;
  player_binding::AppPlayerDesktop& player;
  LiveDeviceDirectory& devices;
  LiveExtensionWindowService& extensions;
  LivePlacementSources& sources;
  SavedLivePositions& saved;
  MainCellAllocator& allocator;
  core::KvStore* settingsBox;
  LiveTimeLimitLogic& timeLimit;
  LiveReconnectLogic& reconnect;
  LivePtzTargets& ptzTargets;
  LiveRecordingLogic& recording;
  LiveCameraPlayRequests& page;
};

class LiveCameraPlay final : public QObject {
  Q_OBJECT

 public:
  explicit LiveCameraPlay(LiveCameraPlayNeeds needs);

  // The device's saved positions, read once for the signed-in user.
  void loadSavedPreviewPositions(const std::string& deviceId);
  QCoro::Task<bool> startLivePlay(std::string deviceId, LiveStartOptions options = {});
  QCoro::Task<void> stopLivePlay(std::string deviceId, bool onlyStopCgi = false, int quitCode = 0);
  // Stops the devices four at a time (an NVR through its play-all switch); a failed stop
  // is logged and the others go on.
  QCoro::Task<void> _stopAllLivePlayDevices(std::vector<std::shared_ptr<model::DeviceDesktop>> devices);
  void _clearStoppedNormalDevicePlayingState(const std::string& deviceId, const std::vector<int>& releasedTextures);

 private:
  AppVideoPreviewState& state() const { return state_; }
  player_binding::AppPlayerDesktop& player() const { return player_; }
  QCoro::Task<bool> stopStreamOf(std::string deviceId);

  AppVideoPreviewState& state_;
  player_binding::AppPlayerDesktop& player_;
  LiveDeviceDirectory& devices_;
  LiveExtensionWindowService& extensions_;
  LivePlacementSources& sources_;
  SavedLivePositions& saved_;
  MainCellAllocator& allocator_;
  core::KvStore* settingsBox_;
  LiveTimeLimitLogic& timeLimit_;
  LiveReconnectLogic& reconnect_;
  LivePtzTargets& ptzTargets_;
  LiveRecordingLogic& recording_;
  LiveCameraPlayRequests& page_;
};

}  // namespace pages
