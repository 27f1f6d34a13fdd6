// Which channels of an NVR the live page can play: the verdict on one channel (ready,
// waiting for its wake-up, waiting for its connection, unavailable) from the on-line
// and connection states of the channel and of the NVR itself, the NVR's channel models
// taken from the device store into its desktop entry, the channels that still need a
// new main cell, and the cells a drop of an NVR (or of a channel with the remaining
// ones) fills. Verdicts are computed at every use and never stored. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pages/app_video_preview/main_cell_allocator.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace stores {
class DeviceList;
}

namespace pages {

class LivePlacementSources;
class MainLiveCells;

enum class NvrChannelAvailability { ready, waitingForWake, waitingForConnection, unavailable };

// The verdict on one channel model (null: unavailable). With `host` (the NVR's own
// model) the NVR's states decide first.
NvrChannelAvailability nvrChannelAvailability(const model::DeviceModel* channel,
                                              const model::DeviceModel* host = nullptr);
// True unless the channel is unavailable, judged without the NVR's states.
bool canPreviewNvrChannel(const model::DeviceModel* channel);

// The store's channel models of the NVR whose connection state is not `none`; each
// whose id ends in "_<c>" with c inside `nvrList` becomes entry c of it. An entry that
// is not an NVR yields nothing and is left as it is.
std::vector<std::shared_ptr<model::DeviceModel>> hydrateNvrChannels(model::DeviceDesktop& nvr,
                                                                   const stores::DeviceList& store);
// The store's model of channel `channel` of the NVR (its `nvrId` is exactly
// "<device id>_<channel>"), or null.
std::shared_ptr<model::DeviceModel> findNvrChannelModel(const stores::DeviceList& store, const std::string& deviceId,
                                                        int channel);
// `mask` without the channels that are unavailable (judged with the NVR's states);
// channels that wait stay.
uint64_t filterPlayableNvrMask(model::DeviceDesktop& nvr, const stores::DeviceList& store, uint64_t mask);

// Whether the channel's last main cell (its `previewPos` entry) is still held for it.
bool hasReusableDisconnectedNvrSlot(const MainLiveCells& cells, const std::string& deviceId, int channel);
// The channels of `mask` that still need a new cell: not those that show a texture,
// have a timed-out or a waiting cell, or keep their last main cell.
uint64_t missingNvrChannelMask(const MainLiveCells& cells, const LivePlacementSources& sources,
                               const std::string& deviceId, uint64_t mask);

// The cells of a drop: every channel from `firstChannel` to the end of `nvrList` whose
// model is present and can be previewed, placed from the drop position on (no saved
// cells, `allowedSavedConflicts` taken anyway). Empty when they do not all fit.
ChannelPositions buildNvrDropSlots(const model::DeviceDesktop& nvr, int firstChannel, int dropPosition,
                                   const std::set<int>& allowedSavedConflicts, const MainCellAllocator& allocator);

}  // namespace pages
