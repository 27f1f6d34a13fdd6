#include "ai_command/skills/ai_command_live_play_state.h"

#include <algorithm>
#include <set>

#include "ai_command/skills/ai_command_device_matcher.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "widgets/services/device_video_sync_service.h"

namespace ai_command {

const std::vector<int64_t>* AiCommandLivePlayState::liveList(const model::DeviceDesktop& entry) const {
  return sync_ ? sync_->deviceIdToVideoMapLivePlay.find(entry.ownDevice().id) : nullptr;
}

bool AiCommandLivePlayState::channelPlays(const model::DeviceDesktop& entry, int channel) const {
  const auto* list = liveList(entry);
  if (channel >= 0 && list && int(list->size()) > channel && (*list)[size_t(channel)] > 0) return true;
  return channel >= 0 && channel < model::DeviceDesktop::kNvrSlots && entry.livePlayMaskNvr.getBit(channel);
}

std::vector<int64_t> AiCommandLivePlayState::playingChannels(const model::DeviceDesktop& entry) const {
  std::set<int64_t> playing;
  if (const auto* list = liveList(entry)) {
    for (size_t i = 0; i < list->size(); ++i) {
      if ((*list)[i] > 0) playing.insert(int64_t(i));
    }
  }
  for (int slot = 0; slot < model::DeviceDesktop::kNvrSlots; ++slot) {
    if (entry.livePlayMaskNvr.getBit(slot)) playing.insert(slot);
  }
  return {playing.begin(), playing.end()};
}

bool AiCommandLivePlayState::plays(const AiCommandDeviceMatch& match) const {
  const model::DeviceDesktop& entry = *match.entry;
  if (!entry.isNvr) {
    const auto* list = liveList(entry);
    return list && std::any_of(list->begin(), list->end(), [](int64_t id) { return id > 0; });
  }
  if (match.channel) return channelPlays(entry, int(*match.channel));
  return !playingChannels(entry).empty();
}

}  // namespace ai_command
