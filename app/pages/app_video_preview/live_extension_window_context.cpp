/*
 * Keeps the state of one window's cells: texture, owner, reservation and selection. Textures and
 * selection are indexed by local cell, owners and reservations by global position, and
 * basePosition_ converts between the two. A cell usually goes from free to reserved, then to
 * attached with a texture and an owner, and becomes free again through a release or a replacement
 * by -1. Beside the owners, tracked sets record the channels of each device by kind. They are
 * updated separately, so code that removes an owner must also decide whether its stream stays
 * tracked.
 */
#include "pages/app_video_preview/live_extension_window_context.h"

#include <algorithm>

namespace pages {

namespace live_extension_window_context {

// Exchanges whether `a` and `b` belong to the set.
void swapMembership(std::set<int>& set, int a, int b) {
  // Both values leave the set before either is put back, so the two results cannot disturb each
  // other: {3} with 3 and 7 becomes {7}, and {3, 7} stays as it is.
  const bool hasA = set.erase(a) > 0;
  const bool hasB = set.erase(b) > 0;
  if (hasB) set.insert(a);
  if (hasA) set.insert(b);
}

}  // namespace live_extension_window_context

int LiveExtensionWindowContext::localIndexForPosition(int position) const {
  // With base 128, position 130 gives 2, while 127 and 192 give -1 in a 64-cell window.
  const int local = position - basePosition_;
  return local >= 0 && local < kCapacity ? local : -1;
}

bool LiveExtensionWindowContext::isFreePosition(int position, const std::set<int>& blocked) const {
  const int local = localIndexForPosition(position);
  // All marks must be absent. A cell with an owner but no texture yet is taken, and so is one that
  // is merely reserved.
  return local >= 0 && textureIds_[local] == -1 && !reservedPositions_.contains(position) &&
         !streamOwnerAt(position) && !blocked.contains(position);
}

// The iterator is valid until the next insertion or erasure in streamOwners_. A position has at
// most one entry, because attachStreamOwner overwrites an existing one.
std::vector<std::pair<int, LiveExtensionStreamOwner>>::iterator LiveExtensionWindowContext::ownerEntry(int position) {
  return std::find_if(streamOwners_.begin(), streamOwners_.end(), [&](const auto& e) { return e.first == position; });
}

void LiveExtensionWindowContext::eraseOwner(int position) {
  if (auto it = ownerEntry(position); it != streamOwners_.end()) streamOwners_.erase(it);
}

std::optional<LiveExtensionStreamOwner> LiveExtensionWindowContext::streamOwnerAt(int position) const {
  for (const auto& [p, owner] : streamOwners_)
    if (p == position) return owner;
  return std::nullopt;
}

void LiveExtensionWindowContext::attachStreamOwner(int position, const std::string& deviceId, int channel, bool isNvr) {
  // Without a device id there is nothing to own, and a position of another window must not enter
  // this table.
  if (localIndexForPosition(position) < 0 || deviceId.empty()) return;
  LiveExtensionStreamOwner owner{deviceId, channel, isNvr};
  if (auto it = ownerEntry(position); it != streamOwners_.end())
    it->second = owner;  // keeps the position's place in the order
  else
    streamOwners_.emplace_back(position, owner);
  trackedOf(isNvr)[deviceId].insert(channel);
}

void LiveExtensionWindowContext::removeTrackedStreamIfUnused(const LiveExtensionStreamOwner& owner) {
  // Callers erase the owner's entry first, otherwise it would be found here and the stream would
  // stay tracked. If one stream owns cells 70 and 71, releasing 70 keeps it tracked and releasing
  // 71 ends it.
  for (const auto& [p, other] : streamOwners_)
    if (other == owner) return;
  auto& tracked = trackedOf(owner.isNvr);
  const auto it = tracked.find(owner.deviceId);
  if (it == tracked.end()) return;
  it->second.erase(owner.channel);
  // A device without channels is removed whole, so that trackedDeviceIds does not go on listing
  // it.
  if (it->second.empty()) tracked.erase(it);
}

// Releases ownership alone: the cells' textures and reservations are left in place, so a cell
// still showing a texture does not become free by this.
void LiveExtensionWindowContext::releaseStreamOwners(const std::vector<int>& positions) {
  for (int position : positions) {
    // A copy of the owner, needed because its entry is erased before the tracking check reads it.
    const auto owner = streamOwnerAt(position);
    if (!owner) continue;
    eraseOwner(position);
    removeTrackedStreamIfUnused(*owner);
  }
}

std::map<int, int> LiveExtensionWindowContext::releaseTrackedStreamsForDevice(const std::string& deviceId, bool isNvr,
                                                                               std::optional<int> channel) {
  // Positions are collected first, since eraseOwner below changes the vector that this loop walks.
  std::vector<int> positions;
  for (const auto& [p, owner] : streamOwners_)
    if (owner.deviceId == deviceId && owner.isNvr == isNvr && (!channel || owner.channel == *channel))
      positions.push_back(p);
  std::map<int, int> released;
  for (int position : positions) {
    const int local = localIndexForPosition(position);
    if (local >= 0) {
      // The caller gets the texture each cell showed, for example {70: 12}, or -1 for a cell whose
      // texture had not arrived.
      released[position] = textureIds_[local];
      textureIds_[local] = -1;
      selectedLocalIndices_.erase(local);
    }
    eraseOwner(position);
    reservedPositions_.erase(position);
  }
  auto& tracked = trackedOf(isNvr);
  // Runs even when no cell was owned, so a stream that is tracked without an owner is dropped too.
  // Without a channel, the device's whole entry of this kind goes.
  if (const auto it = tracked.find(deviceId); it != tracked.end()) {
    if (channel) it->second.erase(*channel);
    if (!channel || it->second.empty()) tracked.erase(it);
  }
  return released;
}

// May reserve fewer than asked: with 2 free cells and a count of 4, both are taken and returned.
// The caller has to compare the size and give back what it cannot use.
std::vector<int> LiveExtensionWindowContext::reservePositions(int count, const std::set<int>& blocked) {
  std::vector<int> taken;
  for (int local = 0; local < kCapacity && static_cast<int>(taken.size()) < count; ++local) {
    const int position = basePosition_ + local;
    if (!isFreePosition(position, blocked)) continue;
    reservedPositions_.insert(position);
    taken.push_back(position);
  }
  return taken;
}

std::vector<int> LiveExtensionWindowContext::reservePositionsFromLocalIndex(int localIndex, int count,
                                                                            const std::set<int>& blocked) {
  if (localIndex < 0 || localIndex >= kCapacity || count <= 0) return {};
  // The aimed cell itself must be free. The search does not slide on to the next cell when it is
  // taken.
  if (!isFreePosition(basePosition_ + localIndex, blocked)) return {};
  std::vector<int> found;
  for (int step = 0; step < kCapacity && static_cast<int>(found.size()) < count; ++step) {
    // Wraps at the end of the window: with 64 cells, start 62 and count 4, it tries 62, 63, 0 and
    // 1, and goes further only past taken cells.
    const int position = basePosition_ + (localIndex + step) % kCapacity;
    if (isFreePosition(position, blocked)) found.push_back(position);
  }
  // All or nothing, unlike reservePositions: nothing has been reserved up to here, so a failed
  // request leaves no trace.
  if (static_cast<int>(found.size()) < count) return {};
  reservedPositions_.insert(found.begin(), found.end());
  return found;
}

void LiveExtensionWindowContext::releaseReservedPositions(const std::vector<int>& positions) {
  for (int position : positions) reservedPositions_.erase(position);
}

int LiveExtensionWindowContext::availablePositionCount(const std::set<int>& blocked) const {
  int free = 0;
  for (int local = 0; local < kCapacity; ++local) free += isFreePosition(basePosition_ + local, blocked) ? 1 : 0;
  return free;
}

std::vector<std::string> LiveExtensionWindowContext::trackedDeviceIds() const {
  std::vector<std::string> ids;
  for (const auto* tracked : {&trackedNormalStreams_, &trackedNvrStreams_})
    for (const auto& [id, channels] : *tracked)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  return ids;
}

std::vector<LiveExtensionStreamOwner> LiveExtensionWindowContext::trackedStreams() const {
  std::vector<LiveExtensionStreamOwner> streams;
  for (const auto& [id, channels] : trackedNormalStreams_)
    for (int channel : channels) streams.push_back({id, channel, false});
  for (const auto& [id, channels] : trackedNvrStreams_)
    for (int channel : channels) streams.push_back({id, channel, true});
  return streams;
}

bool LiveExtensionWindowContext::ownsStream(const std::string& deviceId, int channel) const {
  for (const auto& stream : trackedStreams())
    if (stream.matches(deviceId, channel)) return true;
  return false;
}

void LiveExtensionWindowContext::attachTexture(int position, int textureId, int channel,
                                               const std::optional<std::string>& deviceId, bool isNvr) {
  const int local = localIndexForPosition(position);
  if (local < 0) return;
  // Without a device id only the texture and the reservation change, and an owner already on the
  // cell stays.
  if (deviceId && !deviceId->empty()) {
    // A stream holds one cell per window, so attaching it elsewhere is treated as a move. The
    // match is by device and channel, not by kind.
    const auto moved = std::find_if(streamOwners_.begin(), streamOwners_.end(), [&](const auto& e) {
      return e.second.matches(*deviceId, channel);
    });
    if (moved != streamOwners_.end() && moved->first != position) {
      const int oldPosition = moved->first;
      const int oldLocal = localIndexForPosition(oldPosition);
      if (oldLocal >= 0) {
        // The old cell is emptied and its selection follows the stream: in a window based at 64, a
        // move from 66 to 70 clears local cell 2 and, if that was selected, selects 6.
        textureIds_[oldLocal] = -1;
        if (selectedLocalIndices_.erase(oldLocal) > 0) selectedLocalIndices_.insert(local);
      }
      // This invalidates the iterator found above, which is why the old position was copied. The
      // stream stays tracked, as it is attached again just below.
      eraseOwner(oldPosition);
    }
    attachStreamOwner(position, *deviceId, channel, isNvr);
  }
  textureIds_[local] = textureId;
  // The reservation has done its work once the texture is in. Left behind, it would keep the cell
  // from becoming free later.
  reservedPositions_.erase(position);
}

bool LiveExtensionWindowContext::replaceTexture(int oldTextureId, int newTextureId) {
  for (int local = 0; local < kCapacity; ++local) {
    if (textureIds_[local] != oldTextureId) continue;
    textureIds_[local] = newTextureId;
    // Replacing by -1 empties the cell, so its owner and reservation must go too, or
    // isFreePosition would go on refusing it. The tracked channel is not touched.
    if (newTextureId == -1) {
      eraseOwner(basePosition_ + local);
      reservedPositions_.erase(basePosition_ + local);
    }
    return true;
  }
  return false;
}

bool LiveExtensionWindowContext::containsTexture(int textureId) const {
  // Keeps -1, the mark of an empty cell, from being reported as a contained texture.
  if (textureId < 1) return false;
  return std::find(textureIds_.begin(), textureIds_.end(), textureId) != textureIds_.end();
}

void LiveExtensionWindowContext::clearSlots() {
  textureIds_.fill(-1);
  reservedPositions_.clear();
  streamOwners_.clear();
  trackedNormalStreams_.clear();
  trackedNvrStreams_.clear();
  selectedLocalIndices_.clear();
}

void LiveExtensionWindowContext::swapLocalPositions(int a, int b) {
  if (a < 0 || a >= kCapacity || b < 0 || b >= kCapacity || a == b) return;
  std::swap(textureIds_[a], textureIds_[b]);
  const int pa = basePosition_ + a;
  const int pb = basePosition_ + b;
  // Both owners are copied before either is erased, which also keeps one entry per position when
  // they are added again. The new entries go to the end of the order. Tracking needs no change,
  // because the same streams remain in the window.
  const auto ownerA = streamOwnerAt(pa);
  const auto ownerB = streamOwnerAt(pb);
  eraseOwner(pa);
  eraseOwner(pb);
  if (ownerB) streamOwners_.emplace_back(pa, *ownerB);
  if (ownerA) streamOwners_.emplace_back(pb, *ownerA);
  // Reservations are exchanged by global position, the selection by local index.
  live_extension_window_context::swapMembership(reservedPositions_, pa, pb);
  live_extension_window_context::swapMembership(selectedLocalIndices_, a, b);
}

bool LiveExtensionWindowContext::selectStreams(const std::string& deviceId, std::optional<int> channel,
                                               bool matchChannel) {
  std::set<int> selection;
  if (!deviceId.empty()) {
    for (const auto& [position, owner] : streamOwners_) {
      // With matchChannel set and no channel given, the comparison differs for every owner, so
      // nothing is selected.
      if (owner.deviceId != deviceId || (matchChannel && owner.channel != channel)) continue;
      const int local = position - basePosition_;
      if (local >= 0 && local < kCapacity) selection.insert(local);
    }
  }
  // Builds the whole selection anew and compares it, so an empty or absent device clears the old
  // one, and false tells the caller that no sync is needed.
  if (selection == selectedLocalIndices_) return false;
  selectedLocalIndices_ = std::move(selection);
  return true;
}

}  // namespace pages
