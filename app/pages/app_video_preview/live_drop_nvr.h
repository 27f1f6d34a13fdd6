// The NVR side of a drop on a main cell: which cells the dropped NVR channel (alone,
// with the NVR's remaining channels, or the whole NVR) fills, and the live channel
// mask and cell positions written before the start, with the masks as they were so
// that a declined start can put them back. UI thread only.
#pragma once

#include <cstdint>
#include <set>

#include "pages/app_video_preview/live_preview_drag_payload.h"
#include "pages/app_video_preview/main_cell_allocator.h"

namespace model {
class DeviceDesktop;
}

namespace pages {

class PackedInt32Dynamic;

// Channel -> main position for the drop of an NVR payload on `position`: the drop slots
// from the dragged channel (with the remaining channels) or from the first channel that
// can be previewed (whole NVR); else the dragged channel alone when it can be previewed
// and may take the cell (a saved cell of another owner only when `allowed` holds it).
// Empty when nothing fits. The NVR's channel list must be complete.
ChannelPositions planNvrDropCells(const model::DeviceDesktop& nvr, const LivePreviewDragPayload& payload,
                                  int position, const std::set<int>& allowed, const MainCellAllocator& allocator);

// The NVR's live and live-resolution masks before a drop changed them.
struct NvrDropMasks {
  int64_t live = 0;
  int64_t resolution = 0;
};

// Writes the cells into the NVR's positions and sets their bits in its live mask (the
// mask emptied first when `replaceMask`); answers the masks as they were.
NvrDropMasks applyNvrDropCells(model::DeviceDesktop& nvr, PackedInt32Dynamic& positions, const ChannelPositions& cells,
                               bool replaceMask);
void restoreNvrDropMasks(model::DeviceDesktop& nvr, const NvrDropMasks& masks);

}  // namespace pages
