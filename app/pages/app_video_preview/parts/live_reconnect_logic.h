// Automatic starts of the live page: bringing a device's live view back after its
// stream broke (attempt after attempt, with a growing wait between them, for as long
// as its cells want it: a session that no longer answers is taken down and connected
// again, and the stream restarts in the cells it had), play all and stop all as
// numbered batches (devices that are not connected are connected in the background,
// at most four at once, and started one after the other through one queue), and
// pausing devices. Owned by the page's controller; UI thread only. Every operation
// that awaits holds a guard of this part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pages/app_video_preview/live_reconnect.h"
#include "pages/app_video_preview/live_reconnect_back_off.h"
#include "pages/app_video_preview/live_shared_task.h"
#include "pages/app_video_preview/serial_chain.h"
#include "core/clock.h"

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
class LiveExtensionWindowContext;
class LiveExtensionWindowService;
class LivePtzTargets;
class LiveTimeLimitLogic;
class MainCellAllocator;
class SavedLivePositions;

// What reconnects and play all ask of live play: a camera started (true when it
// plays; a reconnect's start takes the device's saved cells), an NVR's reconnected
// channels started again, a camera stopped, an NVR's play all switched, and every
// listed device stopped.
class LiveReconnectPlay {
 public:
  virtual ~LiveReconnectPlay() = default;
  virtual QCoro::Task<bool> startCamera(std::string deviceId, bool automaticReconnect) = 0;
  virtual QCoro::Task<bool> restartReconnectedNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) = 0;
  virtual QCoro::Task<void> stopCamera(std::string deviceId) = 0;
  virtual QCoro::Task<void> switchNvrPlayAll(std::shared_ptr<model::DeviceDesktop> nvr, bool on) = 0;
  virtual QCoro::Task<void> stopAllDevices(std::vector<std::shared_ptr<model::DeviceDesktop>> devices) = 0;
};

struct LiveReconnectNeeds {
  AppVideoPreviewState& state;
  player_binding::AppPlayerDesktop& player;
  LiveDeviceDirectory& devices;
  LiveExtensionWindowService& extensions;
  SavedLivePositions& saved;
  MainCellAllocator& allocator;
  LiveTimeLimitLogic& timeLimit;
  LivePtzTargets& ptzTargets;
  LiveReconnectPlay& play;
};

class LiveReconnectLogic final : public QObject {
  Q_OBJECT

 public:
  explicit LiveReconnectLogic(LiveReconnectNeeds needs);

  // The page closed: the batch ends, waiting connections and restarts are forgotten
  // and nothing new starts.
  void close();

  // ---- reconnect ----
  // The device's tasks run when its connection drops and when it is back.
  void _registerLiveReconnectTasks(const std::shared_ptr<model::DeviceDesktop>& entry);
  // The entry a waiting task works on when it runs (the list may have built it again).
  std::shared_ptr<model::DeviceDesktop> _currentEntry(const std::string& deviceId,
                                                      const std::weak_ptr<model::DeviceDesktop>& madeFor);
  // The device's stream is to come back: it becomes pending and an attempt runs now
  // (joined when one runs, left to the one that is due when one is scheduled, put off
  // by its back-off after an attempt that brought no picture).
  QCoro::Task<void> _requestLiveReconnect(std::shared_ptr<model::DeviceDesktop> entry);
  // The retry of a reconnecting cell: its device's next attempt runs at once.
  QCoro::Task<void> retryLiveReconnectNow(int cell);
  // A picture of the device arrived: its attempts count from nothing again.
  void noteLivePicture(const std::string& deviceId);
  // The reconnecting cells from the broken cells of the pending devices.
  void syncReconnectingCells();
  bool isReconnectAttemptScheduled(const std::string& deviceId) const {
    const auto found = _nextReconnectAttempts.find(deviceId);
    return found != _nextReconnectAttempts.end() && found->second.isActive();
  }
  const LiveReconnectBackOff& reconnectBackOff() const { return _reconnectBackOff; }
  // The attempts of the device's last return: how many, and the longest one.
  std::optional<LiveReconnectBackOff::Attempts> lastRecovery(const std::string& deviceId) const {
    const auto found = _lastRecoveries.find(deviceId);
    return found == _lastRecoveries.end() ? std::nullopt : std::optional(found->second);
  }
  // The device's running restart, or a new one.
  QCoro::Task<void> _restartLivePlayAfterConnection(std::string deviceId);
  QCoro::Task<void> _restartLivePlayAfterConnectionInternal(std::string deviceId);
  bool isReconnectPending(const std::string& deviceId) const {
    return _pendingLiveReconnectDeviceIds.contains(deviceId);
  }
  // A stop by the user (or a device that has nothing left to restart) ends its reconnect.
  void forgetReconnect(const std::string& deviceId);
  // The cells of `leaving` (a window that closes or stops its streams) no longer want the
  // device: its reconnect ends, and unless it still shows or waits for a picture
  // elsewhere, a running attempt's connect stops and no later change of its link
  // restarts it.
  void abandonReconnect(const std::string& deviceId, const LiveExtensionWindowContext& leaving);
  // The device's stream started again: it is no longer pending, and its cells go on
  // showing that they reconnect until its first picture (which ends the count).
  void noteStreamRestarted(const std::string& deviceId);
  const std::set<std::string>& pendingLiveReconnectDeviceIds() const { return _pendingLiveReconnectDeviceIds; }

  // ---- play all and stop all ----
  // Play all (true) and stop all (false) of the device list, as one batch.
  QCoro::Task<void> switchAllLivePlay(bool on);
  QCoro::Task<void> wakeUpAndStartPlay(std::shared_ptr<model::DeviceModel> device, int batch);
  void _deferPlayAllUntilConnected(const std::shared_ptr<model::DeviceDesktop>& entry, int batch);
  static std::string _deferredPlayAllTaskId(const std::string& deviceId) { return "playAllAfterConnected_" + deviceId; }
  void _scheduleDeferredPlayAllConnection(const std::shared_ptr<model::DeviceDesktop>& entry, int batch);
  void _drainDeferredPlayAllConnections();
  QCoro::Task<void> _connectDeferredPlayAllDevice(std::string deviceId, int batch);
  QCoro::Task<void> _queueDeferredPlayAllStart(std::shared_ptr<model::DeviceDesktop> entry, int batch);
  // The queued step of a deferred start (`key`: batch ":" device id).
  QCoro::Task<void> runDeferredPlayAllStart(std::string deviceId, int batch, std::string key);
  QCoro::Task<void> _rollbackStaleDeferredPlayAllStart(std::shared_ptr<model::DeviceDesktop> entry, bool isNvr,
                                                       int batch);
  void _clearDeferredPlayAllTasks(const std::vector<std::shared_ptr<model::DeviceDesktop>>& entries);
  // Every listed device's deferred start.
  void _clearDeferredPlayAllTasks();
  static bool _isDeviceConnecting(const model::DeviceModel& device);
  int playAllBatchId() const { return _playAllBatchId; }
  // Makes every deferred start of the current batch obsolete; the new batch number.
  int advancePlayAllBatch() { return ++_playAllBatchId; }
  size_t backgroundConnectionCount() const { return _pendingDeferredPlayAllConnections.activeCount(); }

  // ---- pause ----
  // Pauses or resumes a device's channel (-1: every channel) in the native player.
  QCoro::Task<bool> switchPause(std::string deviceId, bool pause, int channel = -1);
  QCoro::Task<void> switchAllLivePlayPause(bool pause);

 private:
  AppVideoPreviewState& state() const { return state_; }
  // One attempt, shared by everyone who asks for it while it runs.
  QCoro::Task<void> _runReconnectAttempt(std::string deviceId);
  QCoro::Task<void> _reconnectAttempt(std::string deviceId);
  void _scheduleReconnectAttempt(const std::string& deviceId);
  // A cell that keeps its place broken down: a main cell, or an open window's cell
  // (global positions).
  struct BrokenCell {
    int position;
    std::string deviceId;
    int channel;
  };
  std::vector<BrokenCell> brokenCells() const;
  bool hasBrokenCell(const std::string& deviceId) const;

  AppVideoPreviewState& state_;
  player_binding::AppPlayerDesktop& player_;
  LiveDeviceDirectory& devices_;
  LiveExtensionWindowService& extensions_;
  SavedLivePositions& saved_;
  MainCellAllocator& allocator_;
  LiveTimeLimitLogic& timeLimit_;
  LivePtzTargets& ptzTargets_;
  LiveReconnectPlay& play_;
  bool closed_ = false;
  int _playAllBatchId = 0;
  std::set<std::string> _scheduledDeferredPlayAllStarts;
  // Waiting and running background connections of play all.
  DeferredPlayAllConnections _pendingDeferredPlayAllConnections;
  std::set<std::string> _pendingLiveReconnectDeviceIds;
  // Restarted by a reconnect, their first picture still to come: their cells go on
  // showing that they reconnect (a stream that brings none breaks down again).
  std::set<std::string> _awaitingLivePicture;
  std::map<std::string, LiveSharedTaskPtr> _liveReconnectStarts;
  std::map<std::string, LiveSharedTaskPtr> _liveReconnectAttempts;
  std::map<std::string, core::TimerHandle> _nextReconnectAttempts;
  LiveReconnectBackOff _reconnectBackOff;
  std::map<std::string, LiveReconnectBackOff::Attempts> _lastRecoveries;
  SerialChain _deferredPlayAllStartTail{"play all start after connection"};
};

}  // namespace pages
