/*
 * Finds cells of the main panel for a device's channels and holds them until they are released.
 * resolveNormalLiveCapacity searches, then reserves what it found or asks for an extension window;
 * prepareNormalMainPreviewPositions runs the same search, where the device's own reservations
 * count as usable, and writes the result to previewPos. The search places every channel or fails
 * as a whole. pendingOwners and reservationCounts are the shared state: a reservation must be
 * matched by a release, or its cells stay closed to other channels.
 */
#include "pages/app_video_preview/main_cell_allocator.h"

#include <algorithm>

#include "pages/app_video_preview/live_placement_sources.h"
#include "pages/app_video_preview/main_live_cells.h"
#include "pages/app_video_preview/saved_live_positions.h"

namespace pages {

const PendingMainLivePositionOwner* MainCellAllocator::pendingOwnerAt(int position) const {
  for (const auto& [p, owner] : pendingOwners)
    if (p == position) return &owner;
  return nullptr;
}

int MainCellAllocator::normalLiveRequiredSlots(const std::string& deviceId) const {
  // A device that plays without a retained main cell, in a texture or an extension window, asks
  // for no cell here.
  if (!cells_.hasRetainedMainPreviewPosition(deviceId) &&
      (cells_.findLiveTextureId(deviceId) || sources_.extensionPlays(deviceId)))
    return 0;
  const int count = sources_.liveChannelCount(deviceId);
  const auto positions = cells_.positionsOf(deviceId);
  // A set, so two channels naming one cell count once. With 4 channels and 2 cells retained, 2
  // more are required.
  std::set<int> retained;
  for (int channel = 0; channel < std::min(count, positions.length()); ++channel) {
    const int p = positions.at(channel);
    if (isMainPosition(p) && cells_.isRetainedMainPreviewPosition(deviceId, channel, p)) retained.insert(p);
  }
  return count - static_cast<int>(retained.size());
}

bool MainCellAllocator::canAssignMainPreviewPosition(int position, const std::string& deviceId, int channel,
                                                     bool allowOwnSavedPosition, bool allowSavedConflict) const {
  if (!isMainPosition(position)) return false;
  const auto* pending = pendingOwnerAt(position);
  // Another channel's reservation refuses the cell even if it looks free; the channel's own one
  // makes it usable below.
  if (pending && !pending->matches(deviceId, channel)) return false;
  const auto stream = cells_.streamShownBy(cells_.textureAt(position));
  const bool usable = cells_.isLivePreviewSlotAvailable(position) ||
                      cells_.isRetainedMainPreviewPosition(deviceId, channel, position) ||
                      (stream && stream->deviceId == deviceId) || pending;
  if (!usable) return false;
  // Lifts the rule on saved positions only; a cell that is taken or reserved has been refused
  // above.
  if (allowSavedConflict) return true;
  if (!saved_.isSavedPositionReservedByAnotherOwner(position, deviceId, channel)) return true;
  // Several owners may have saved the same cell. This channel gets it when it asks for its own
  // saved position and the reservation names its device or nobody.
  if (!allowOwnSavedPosition || !saved_.isOwnSavedChannelPosition(deviceId, channel, position)) return false;
  const auto reserved = saved_.reservationAt(position);
  return !reserved || *reserved == deviceId;
}

bool MainCellAllocator::showsChannel(int position, const std::string& deviceId, int channel) const {
  const auto stream = cells_.streamShownBy(cells_.textureAt(position));
  return isMainPosition(position) && stream && stream->deviceId == deviceId && stream->channel == channel;
}

std::optional<ChannelPositions> MainCellAllocator::allocateMainPreviewChannelPositions(
    const std::string& deviceId, std::vector<int> channels, const std::set<int>& allowedSavedConflicts,
    std::optional<int> preferredStart, bool useSavedPositions, const ChannelPositions& fixedPositions) const {
  // Sorted and without duplicates, so rank 0 is the lowest channel, the one that may take
  // preferredStart.
  std::sort(channels.begin(), channels.end());
  channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
  ChannelPositions result;
  std::set<int> used;
  const auto assign = [&](int channel, int position, bool ownSaved = false) {
    if (used.contains(position) ||
        !canAssignMainPreviewPosition(position, deviceId, channel, ownSaved, allowedSavedConflicts.contains(position)))
      return false;
    result[channel] = position;
    used.insert(position);
    return true;
  };
  const auto positions = cells_.positionsOf(deviceId);

  // First pass: channels with a claim to a cell go before the free search, which could otherwise
  // give that cell to a lower channel.
  for (size_t rank = 0; rank < channels.size(); ++rank) {
    const int c = channels[rank];
    std::optional<int> fixed;
    if (const auto it = fixedPositions.find(c); it != fixedPositions.end())
      fixed = it->second;
    else if (rank == 0 && preferredStart)
      fixed = preferredStart;
    if (fixed) {
      // A requested cell is not replaced by another; if it is refused, the whole allocation fails.
      if (!assign(c, *fixed)) return std::nullopt;
      continue;
    }
    bool placed = false;
    // A reserved cell is tried first, then the current one, then the saved one; a refusal moves on
    // to the next.
    for (const auto& [p, owner] : pendingOwners)
      if (owner.matches(deviceId, c)) {
        placed = assign(c, p);
        break;
      }
    if (!placed && c < positions.length()) {
      const int h = positions.at(c);
      if (cells_.isRetainedMainPreviewPosition(deviceId, c, h) || showsChannel(h, deviceId, c)) placed = assign(c, h);
    }
    if (!placed && useSavedPositions)
      if (const auto savedAt = saved_.savedPositionOf(deviceId, c)) placed = assign(c, *savedAt, true);
  }

  // Second pass: the rest follow their neighbours. If channel 0 got cell 5 and channel 1 has none,
  // the search for channel 1 starts at 6, or at 0 when 5 is the last cell.
  int cursor = preferredStart.value_or(0);
  for (int c : channels) {
    if (const auto it = result.find(c); it != result.end()) {
      cursor = (it->second + 1) % kMainCellCount;
      continue;
    }
    bool placed = false;
    for (int j = 0; j < kMainCellCount && !placed; ++j) {
      const int p = ((cursor + j) % kMainCellCount + kMainCellCount) % kMainCellCount;
      if (assign(c, p)) {
        placed = true;
        cursor = (p + 1) % kMainCellCount;
      }
    }
    if (!placed) return std::nullopt;
  }
  return result;
}

MainCellAllocator::FixedPlan MainCellAllocator::planOf(const std::optional<std::vector<int>>& fixedChannelPositions) {
  FixedPlan plan;
  if (!fixedChannelPositions) return plan;
  // A given list, even an empty one, turns saved positions off.
  plan.useSaved = false;
  // {3, -1, 7} fixes channels 0 and 2; channel 1 keeps a reserved or current cell, else searches
  // from 4.
  for (size_t i = 0; i < fixedChannelPositions->size(); ++i)
    if ((*fixedChannelPositions)[i] >= 0) plan.fixed[static_cast<int>(i)] = (*fixedChannelPositions)[i];
  if (!fixedChannelPositions->empty()) plan.preferredStart = fixedChannelPositions->front();
  return plan;
}

bool MainCellAllocator::prepareNormalMainPreviewPositions(const std::string& deviceId, int channelCount,
                                                          const std::set<int>& allowedSavedConflicts,
                                                          const std::optional<std::vector<int>>& fixedChannelPositions) {
  const FixedPlan plan = planOf(fixedChannelPositions);
  std::vector<int> channels;
  for (int c = 0; c < channelCount; ++c) channels.push_back(c);
  const auto allocation = allocateMainPreviewChannelPositions(deviceId, channels, allowedSavedConflicts,
                                                              plan.preferredStart, plan.useSaved, plan.fixed);
  if (!allocation) return false;
  // A negative count gives an empty list instead of a huge size.
  std::vector<int32_t> list(static_cast<size_t>(std::max(channelCount, 0)), -1);
  for (const auto& [channel, position] : *allocation) list[static_cast<size_t>(channel)] = position;
  cells_.previewPos[deviceId] = PackedInt32Dynamic(std::move(list));
  return true;
}

bool MainCellAllocator::reservePendingMainLivePositions(const std::string& deviceId, const ChannelPositions& positions) {
  // Every position is checked before one is added, so a refusal leaves nothing new reserved.
  for (const auto& [channel, position] : positions)
    if (const auto* owner = pendingOwnerAt(position); owner && !owner->matches(deviceId, channel)) return false;
  for (const auto& [channel, position] : positions)
    if (!pendingOwnerAt(position)) pendingOwners.emplace_back(position, PendingMainLivePositionOwner{deviceId, channel});
  // Reservations of one device may overlap, so they are counted: after two, the first release
  // keeps the cells and the second frees them.
  ++reservationCounts[deviceId];
  return true;
}

void MainCellAllocator::releasePendingMainLivePositions(const std::string& deviceId) {
  const auto it = reservationCounts.find(deviceId);
  if (it != reservationCounts.end() && it->second > 1) {
    --it->second;
    return;
  }
  if (it != reservationCounts.end()) reservationCounts.erase(it);
  std::erase_if(pendingOwners, [&](const auto& entry) { return entry.second.deviceId == deviceId; });
}

QCoro::Task<LivePreviewCapacityResult> MainCellAllocator::resolveNormalLiveCapacity(
    std::string deviceId, bool allowExtensionWindow, std::set<int> allowedSavedConflicts, bool automaticReconnect,
    std::optional<std::vector<int>> fixedChannelPositions) {
  using Decision = LivePreviewCapacityDecision;
  const int required = normalLiveRequiredSlots(deviceId);
  // Cells already retained are reused, so nothing is reserved.
  if (required == 0 || cells_.hasRetainedMainPreviewPosition(deviceId)) co_return LivePreviewCapacityResult{Decision::local, false};
  const FixedPlan plan = planOf(fixedChannelPositions);
  std::vector<int> channels;
  for (int c = 0; c < sources_.liveChannelCount(deviceId); ++c) channels.push_back(c);
  const auto allocation = allocateMainPreviewChannelPositions(deviceId, channels, allowedSavedConflicts,
                                                              plan.preferredStart, plan.useSaved, plan.fixed);
  // There is no await between search and reservation, so no other coroutine of this thread can
  // take the cells. This path alone returns true as the second value, and what it reserved needs a
  // release.
  if (allocation && reservePendingMainLivePositions(deviceId, *allocation))
    co_return LivePreviewCapacityResult{Decision::local, true};
  if (!allowExtensionWindow) co_return LivePreviewCapacityResult{Decision::rejected, false};

  LiveExtensionPreviewRequest request;
  request.deviceId = deviceId;
  request.normalRequiredSlots = required;
  request.automaticReconnect = automaticReconnect;
  request.blockedGlobalPositions = saved_.blockedSavedPositionsForDevice(deviceId);
  // Weak, as the allocator may be destroyed while the request is routed; cells_ is not read again
  // before this is tested.
  std::weak_ptr<int> life = life_;
  auto routing = sources_.routePreview(std::move(request));
  const bool routed = co_await std::move(routing);
  if (routed) co_return LivePreviewCapacityResult{Decision::routed, false};
  if (life.expired()) co_return LivePreviewCapacityResult{Decision::rejected, false};
  // The device may have got main cells during the await, which makes a refused routing local after
  // all.
  const bool retained = cells_.hasRetainedMainPreviewPosition(deviceId);
  co_return LivePreviewCapacityResult{retained ? Decision::local : Decision::rejected, false};
}

}  // namespace pages
