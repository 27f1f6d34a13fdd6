/*
 * Plans and applies the drop of an NVR on the main cells. Planning only computes a
 * channel-to-position map and changes nothing. Applying writes that map into the positions and the
 * live mask and hands back the earlier masks, which the caller keeps until it knows whether the
 * start was accepted.
 */
#include "pages/app_video_preview/live_drop_nvr.h"

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/nvr_channel_availability.h"
#include "pages/app_video_preview/packed_int32_dynamic.h"

namespace pages {

ChannelPositions planNvrDropCells(const model::DeviceDesktop& nvr, const LivePreviewDragPayload& payload,
                                  int position, const std::set<int>& allowed, const MainCellAllocator& allocator) {
  const auto& list = nvr.nvrList;
  // Turns an out-of-range channel into null instead of indexing past the list: with 4 channels, -1
  // and 4 both give null.
  const auto modelAt = [&](int channel) -> const model::DeviceModel* {
    return channel >= 0 && channel < static_cast<int>(list.size()) ? list[static_cast<size_t>(channel)].get() : nullptr;
  };
  if (!payload.channel) {
    for (int channel = 0; channel < static_cast<int>(list.size()); ++channel) {
      // The first channel that can be previewed anchors the slots: if 0 and 1 cannot and 2 can,
      // the plan starts from channel 2.
      if (canPreviewNvrChannel(modelAt(channel))) return buildNvrDropSlots(nvr, channel, position, allowed, allocator);
    }
    return {};
  }
  const int channel = *payload.channel;
  if (payload.includeRemainingChannels) return buildNvrDropSlots(nvr, channel, position, allowed, allocator);
  if (canPreviewNvrChannel(modelAt(channel)) &&
      allocator.canAssignMainPreviewPosition(position, nvr.ownDevice().id, channel, false, allowed.contains(position))) {
    return {{channel, position}};
  }
  return {};
}

NvrDropMasks applyNvrDropCells(model::DeviceDesktop& nvr, PackedInt32Dynamic& positions, const ChannelPositions& cells,
                               bool replaceMask) {
  // Must be read before the mask is emptied below, or a restore would bring back 0.
  const NvrDropMasks before{nvr.livePlayMaskNvr.value(), nvr.livePlayResolutionMaskNvr.value()};
  if (replaceMask) nvr.livePlayMaskNvr.setValue(0);
  for (const auto& [channel, position] : cells) {
    positions.setAt(channel, position);
    nvr.livePlayMaskNvr.setBit(channel);
  }
  return before;
}

// Puts back both masks. Positions written by applyNvrDropCells stay as they are.
void restoreNvrDropMasks(model::DeviceDesktop& nvr, const NvrDropMasks& masks) {
  nvr.livePlayMaskNvr.setValue(masks.live);
  nvr.livePlayResolutionMaskNvr.setValue(masks.resolution);
}

}  // namespace pages
