// Live play of NVR channels: which channels can play, the cells they need, the start
// command with its channel and stream masks, the native player's start, and the stop of
// one channel or of the whole NVR. Owned by the page's controller; UI thread only.
// Every operation that awaits holds a guard of this part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pages/app_video_preview/main_cell_allocator.h"

namespace core {
class KvStore;
}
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
class LiveExtensionWindowService;
class LiveNvrWaitingSlots;
class LivePlacementSources;
class LivePtzTargets;
class LiveReconnectLogic;
class LiveSoundLogic;
class LiveTimeLimitLogic;
class SavedLivePositions;

// What NVR live play asks of the page: the wait for the native player's start (false
// once the page closed), the NVR's play-all mark brought in line with its channels, and
// the device's saved positions read once for the signed-in user.
class LiveNvrPlayRequests {
 public:
  virtual ~LiveNvrPlayRequests() = default;
  virtual QCoro::Task<bool> waitForPlayerStart() = 0;
  virtual void syncNvrPlayAll(model::DeviceDesktop& nvr) = 0;
  virtual void loadSavedPreviewPositions(const std::string& deviceId) = 0;
};

struct LiveNvrPlayNeeds {
  AppVideoPreviewState& state;
  player_binding::AppPlayerDesktop& player;
  LiveDeviceDirectory& devices;
  LiveExtensionWindowService& extensions;
  LivePlacementSources& sources;
  SavedLivePositions& saved;
  MainCellAllocator& allocator;
  LiveTimeLimitLogic& timeLimit;
  LiveNvrWaitingSlots& waiting;
  LiveReconnectLogic& reconnect;
  LivePtzTargets& ptzTargets;
  LiveSoundLogic& sound;
  LiveNvrPlayRequests& page;
};

class LiveNvrPlay final : public QObject {
  Q_OBJECT

 public:
  explicit LiveNvrPlay(LiveNvrPlayNeeds needs);

  // Starts an NVR's channels: true when they play, wait for their NVR or were handed to
  // an extension window.
  QCoro::Task<bool> playNvrLiveStream(std::string deviceId, uint64_t channelMask, uint64_t streamMask,
                                      bool allowExtensionWindow = true,
                                      std::set<int> allowedSavedConflictPositions = {}, bool checkCapacity = true,
                                      ChannelPositions fixedChannelPositions = {});
  // Stops one channel of an NVR (only the native player's cells) or, with -1, every
  // channel ({"live_stop":{}}); true when something was stopped or released.
  QCoro::Task<bool> stopNvrLiveStream(std::string deviceId, int channel = -1);

  // NVR helpers over the device store and the main cells (nvr_channel_availability.h).
  std::vector<std::shared_ptr<model::DeviceModel>> _hydrateNvrChannels(model::DeviceDesktop& nvr) const;
  uint64_t _missingNvrChannelMask(const std::string& deviceId, uint64_t mask) const;
  ChannelPositions _buildNvrDropSlots(const model::DeviceDesktop& nvr, int firstChannel, int dropPosition,
                                      const std::set<int>& allowed) const;
  std::shared_ptr<model::DeviceModel> _findNvrChannelModel(const std::string& deviceId, int channel) const;
  uint64_t _filterPlayableNvrMask(model::DeviceDesktop& nvr, uint64_t mask) const;
  QCoro::Task<LivePreviewCapacityResult> _resolveNvrLiveCapacity(std::string deviceId, uint64_t mask,
                                                                 uint64_t streamMask, bool allowExtensionWindow,
                                                                 std::set<int> allowed, ChannelPositions fixed);
  // Main positions for every channel of the mask, written into the NVR's positions.
  bool _prepareNvrMainPreviewPositions(const std::string& deviceId, uint64_t mask, const std::set<int>& allowed,
                                       const ChannelPositions& fixed);
  // Writes an NVR JSON command through the NVR's session; false without one.
  QCoro::Task<bool> _writeNvrCommand(std::string deviceId, std::string json);

 private:
  AppVideoPreviewState& state() const { return state_; }

  AppVideoPreviewState& state_;
  player_binding::AppPlayerDesktop& player_;
  LiveDeviceDirectory& devices_;
  LiveExtensionWindowService& extensions_;
  LivePlacementSources& sources_;
  SavedLivePositions& saved_;
  MainCellAllocator& allocator_;
  LiveTimeLimitLogic& timeLimit_;
  LiveNvrWaitingSlots& waiting_;
  LiveReconnectLogic& reconnect_;
  LivePtzTargets& ptzTargets_;
  LiveSoundLogic& sound_;
  LiveNvrPlayRequests& page_;
};

}  // namespace pages
