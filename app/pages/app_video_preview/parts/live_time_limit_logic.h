// The live time limit: the one-second tick (started by every live start, ended by stop
// all and the close), the countdown over the cells, the time-out that stops the device
// and keeps its cells as timed-out cells, and the two answers of a timed-out cell
// (continue in the same cells, or finish and release them). Owned by the page's
// controller; UI thread only. Every operation that awaits holds a guard of this part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "pages/app_video_preview/live_cell_records.h"
#include "pages/app_video_preview/live_shared_task.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

class AppVideoPreviewState;
class LiveDeviceDirectory;

// What the time limit asks of live play: a timed-out device paused and stopped with its
// cells kept, a camera or an NVR's channels started again (true when they play), and an
// NVR's play-all mark brought in line after its timed-out channels were given up.
class LiveTimeLimitPlay {
 public:
  virtual ~LiveTimeLimitPlay() = default;
  virtual QCoro::Task<bool> pauseTimedOutDevice(std::string deviceId) = 0;
  virtual QCoro::Task<void> stopTimedOutDevice(std::string deviceId) = 0;
  virtual QCoro::Task<bool> replayCamera(std::string deviceId) = 0;
  virtual QCoro::Task<bool> replayNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) = 0;
  virtual void syncNvrPlayAll(model::DeviceDesktop& nvr) = 0;
};

struct LiveTimeLimitNeeds {
  AppVideoPreviewState& state;
  player_binding::AppPlayerDesktop& player;
  LiveDeviceDirectory& devices;
  LiveTimeLimitPlay& play;
};

class LiveTimeLimitLogic final : public QObject {
  Q_OBJECT

 public:
  explicit LiveTimeLimitLogic(LiveTimeLimitNeeds needs);

  void startTimedTimer();
  void cancelTimedTimer();
  bool timedTimerActive() const { return _timedTimer.isActive(); }
  // The page closed: the tick ends, no new one starts and the clean-ups are forgotten.
  void close();
  // A new start or a stop of the device ends its time-out stop.
  void forgetTimedOutStop(const std::string& deviceId) { _timedOutStopDeviceIds.erase(deviceId); }
  QCoro::Task<void> _onTimedTick();
  static bool _shouldLimitLivePreviewTime(const model::DeviceModel& model);
  void _clearLivePreviewCountdown(const std::string& deviceId);
  void _markLivePlayTimedOut(const std::string& deviceId);
  LivePreviewTimedOutSlot _buildTimedOutSlot(const std::string& deviceId, int channel, int textureId,
                                             const std::optional<std::string>& title);
  QCoro::Task<void> _stopTimedOutLivePreview(std::string deviceId);
  // The timed-out cell's buttons: play the device again in its cells (false when it did
  // not start), or give them up.
  QCoro::Task<bool> continueTimedOutLivePlay(int cell);
  QCoro::Task<void> finishTimedOutLivePlay(int cell);
  using TimedOutEntries = std::vector<std::pair<int, LivePreviewTimedOutSlot>>;
  QCoro::Task<void> _finishTimedOutLivePlayResources(std::string deviceId, std::vector<int> cells,
                                                     TimedOutEntries entries, LiveSharedTaskPtr earlier);
  // (cell, slot) of the device, by channel.
  TimedOutEntries _getTimedOutEntriesForDevice(const std::string& deviceId) const;
  // Callers notify the maps.
  std::optional<LivePreviewTimedOutSlot> _clearTimedOutSlot(int cell);
  void _clearTimedOutSlotsForDevice(const std::string& deviceId);
  void _clearTimedOutDeviceVideoMapEntries(const std::string& deviceId,
                                           const std::vector<LivePreviewTimedOutSlot>& slots);
  void _clearTimedOutStopFlagIfIdle(const std::string& deviceId);
  bool _replaceTimedOutSlotWithTexture(const std::string& deviceId, int channel, int cell, int textureId);
  QCoro::Task<void> _prepareTimedOutDeviceReplay(std::string deviceId);
  QCoro::Task<bool> _awaitTimedOutCleanupBeforeReplay(std::string deviceId);
  QCoro::Task<void> _resetTimedOutPreviewPositions(std::string deviceId,
                                                   std::optional<std::set<int>> channels = std::nullopt);
  bool isTimedOutStopping(const std::string& deviceId) const { return _timedOutStopDeviceIds.contains(deviceId); }
  bool hasTimedOutCleanupTask(const std::string& deviceId) const { return _timedOutCleanupTasks.contains(deviceId); }

  AppVideoPreviewState& state() const { return state_; }

 private:
  player_binding::AppPlayerDesktop& player() const { return player_; }

  AppVideoPreviewState& state_;
  player_binding::AppPlayerDesktop& player_;
  LiveDeviceDirectory& devices_;
  LiveTimeLimitPlay& play_;
  bool closed_ = false;
  core::TimerHandle _timedTimer;
  std::set<std::string> _timedOutStopDeviceIds;
  std::map<std::string, LiveSharedTaskPtr> _timedOutCleanupTasks;
};

}  // namespace pages
