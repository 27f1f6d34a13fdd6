// What the live page shows of a device, as the AI skills report it: a device plays
// when one of its live cells holds a texture; an NVR channel also when its bit of the
// live channel mask is set.
#pragma once

#include <cstdint>
#include <vector>

namespace model {
class DeviceDesktop;
}
namespace widgets {
class DeviceVideoSyncService;
}

namespace ai_command {

struct AiCommandDeviceMatch;

// Reads the sync service's live cell lists; without the service nothing has cells.
class AiCommandLivePlayState {
 public:
  explicit AiCommandLivePlayState(const widgets::DeviceVideoSyncService* sync) : sync_(sync) {}

  // The device's live cell list (one value per channel), or none.
  const std::vector<int64_t>* liveList(const model::DeviceDesktop& entry) const;
  bool channelPlays(const model::DeviceDesktop& entry, int channel) const;
  // The channels with a live cell or a mask bit, each once, ascending.
  std::vector<int64_t> playingChannels(const model::DeviceDesktop& entry) const;
  // A camera: any live cell; an NVR channel: channelPlays; a whole NVR: any channel.
  bool plays(const AiCommandDeviceMatch& match) const;

 private:
  const widgets::DeviceVideoSyncService* sync_;
};

}  // namespace ai_command
