/*
 * Answers the rows' questions about live playback and dragging from the page's state and the live
 * cells, either of which may be missing.
 */
#include "pages/app_video_preview/views/right/the_right_context.h"

#include <algorithm>

#include "pages/app_video_preview/app_video_preview_state.h"
#include "widgets/services/video_cell_maps.h"

namespace pages {

bool TheRightContext::isPlaying(const std::string& deviceId) const {
  if (state) {
    const auto& reconnecting = state->liveReconnectingSlots.value();
    if (std::any_of(reconnecting.begin(), reconnecting.end(),
                    [&](const auto& cell) { return cell.second.deviceId == deviceId; }))
      return true;
  }
  if (!cells) return false;
  const auto* textures = cells->deviceIdToVideoMapLivePlay.find(deviceId);
  // Texture ids {0, 0} do not count as playing, {0, 7} do.
  return textures && std::any_of(textures->begin(), textures->end(), [](int64_t t) { return t > 0; });
}

bool TheRightContext::layoutNotSingle() const {
  return state && state->currentLayoutMode.value() != LayoutMode::single;
}

// Extension windows are asked about only when the layout is single or there is no state.
bool TheRightContext::canDragLive() const { return layoutNotSingle() || (hasExtensionWindows && hasExtensionWindows()); }

}  // namespace pages
