// Cells that wait for an NVR channel while the NVR or the channel camera sleeps or
// still connects: made at the channel's position, checked once a second, restarted one
// NVR at a time (at least 3 s apart) when the channel is ready, and given up when the
// channel cannot play. Owned by the page's controller; UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/clock.h"
#include "pages/app_video_preview/live_cell_records.h"
#include "pages/app_video_preview/nvr_channel_availability.h"

namespace model {
class DeviceDesktop;
}

namespace pages {

class AppVideoPreviewState;
class LiveDeviceDirectory;
class LiveExtensionWindowService;
class LiveResolutionLogic;
class MainCellAllocator;
class SavedLivePositions;

// What the waiting cells ask of live play: an NVR's channels started again once they
// are ready, and the NVR's play-all mark brought in line after a channel was given up.
class LiveNvrWaitingPlay {
 public:
  virtual ~LiveNvrWaitingPlay() = default;
  virtual QCoro::Task<bool> restartWaitingNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) = 0;
  virtual void syncNvrPlayAll(model::DeviceDesktop& nvr) = 0;
};

struct LiveNvrWaitingNeeds {
  AppVideoPreviewState& state;
  LiveDeviceDirectory& devices;
  LiveExtensionWindowService& extensions;
  MainCellAllocator& allocator;
  SavedLivePositions& saved;
  LiveResolutionLogic& resolution;
  LiveNvrWaitingPlay& play;
};

class LiveNvrWaitingSlots final : public QObject {
  Q_OBJECT

 public:
  explicit LiveNvrWaitingSlots(LiveNvrWaitingNeeds needs);

  void _setNvrWaitingSlot(model::DeviceDesktop& nvr, int channel, int position, NvrChannelAvailability availability);
  void _syncNvrWaitingSlotsForMask(model::DeviceDesktop& nvr, uint64_t mask);
  void _notifyNvrWaitingSlotsChanged();
  void _ensureNvrWaitingStateTimer();
  void _reconcileNvrWaitingSlots();
  QCoro::Task<void> _restartNvrWaitingStreams(std::string deviceId);
  void _releaseNvrWaitingSlot(int position, const LivePreviewWaitingSlot& slot, bool removeSavedReservation);
  bool _releaseNvrWaitingSlotsForDevice(const std::string& deviceId, std::optional<int> channel);
  void _clearNvrWaitingSlotsForChannel(const std::string& deviceId, int channel);
  void _removeOfflineNvrSavedReservation(const std::string& deviceId, int channel);
  bool _hasNvrWaitingSlot(const std::string& deviceId, uint64_t mask) const;
  bool hasNvrWaitingStateTimer() const { return _nvrWaitingStateTimer.isActive(); }
  // The page closed: the check ends, no new one starts and the restarts are forgotten.
  void close();

  AppVideoPreviewState& state() const { return state_; }

 private:
  AppVideoPreviewState& state_;
  LiveDeviceDirectory& devices_;
  LiveExtensionWindowService& extensions_;
  MainCellAllocator& allocator_;
  SavedLivePositions& saved_;
  LiveResolutionLogic& resolution_;
  LiveNvrWaitingPlay& play_;
  bool closed_ = false;
  core::TimerHandle _nvrWaitingStateTimer;
  bool _reconcilingNvrWaitingStates = false;
  std::set<std::string> _restartingNvrWaitingDeviceIds;
  std::map<std::string, int64_t> _lastNvrWaitingRetryAt;
};

}  // namespace pages
