/*
 * Answers placement questions by reading three things together: the texture value of a cell, the
 * waiting, timed-out and disconnected records keyed by position, and the position list of a device
 * keyed by channel. Where these overlap, the order in which they are read decides the answer. Live
 * textures themselves come from the shared sources object, which also maps a texture back to its
 * device channel. The queries change nothing; building the start positions rewrites the device's
 * list, and the clearing function drops records.
 */
#include "pages/app_video_preview/main_live_cells.h"

#include <cstdlib>
#include <set>

#include "pages/app_video_preview/live_extension_window_context.h"
#include "player_binding/app_player_desktop.h"

namespace pages {

// Out of range gives -1, the same value as an empty cell, so a caller that must tell the two apart
// checks the range first.
int MainLiveCells::textureAt(int position) const {
  return isMainPosition(position) ? textureIds.value()[static_cast<size_t>(position)] : -1;
}

std::optional<LiveCellStream> MainLiveCells::streamShownBy(int textureValue) const {
  const int id = std::abs(textureValue);
  // An empty cell (-1) becomes 1 here and is refused, while -7 and 7 both look up texture 7.
  if (id < 2) return std::nullopt;
  return sources_.streamOfTexture(id);
}

PackedInt32Dynamic MainLiveCells::positionsOf(const std::string& deviceId) const {
  const auto it = previewPos.find(deviceId);
  return it == previewPos.end() ? PackedInt32Dynamic() : it->second;
}

bool MainLiveCells::isLivePreviewSlotAvailable(int position) const {
  // A cell with a negated texture, say -7, is refused by the comparison with -1. Waiting and
  // timed-out cells need their own test because their value may still be -1.
  return isMainPosition(position) && textureAt(position) == -1 && !timedOutSlots.value().contains(position) &&
         !waitingSlots.value().contains(position);
}

int MainLiveCells::availableLivePreviewSlots() const {
  int free = 0;
  for (int p = 0; p < kMainCellCount; ++p) free += isLivePreviewSlotAvailable(p) ? 1 : 0;
  return free;
}

bool MainLiveCells::isRetainedMainPreviewPosition(const std::string& deviceId, int channel, int position) const {
  if (!isMainPosition(position)) return false;
  // The first record found settles the answer, even when it is no: a cell timed out for another
  // channel is refused without looking at the waiting or disconnected records.
  if (const auto it = timedOutSlots.value().find(position); it != timedOutSlots.value().end())
    return it->second.deviceId == deviceId && it->second.channel == channel;
  if (const auto it = waitingSlots.value().find(position); it != waitingSlots.value().end())
    return it->second.matches(deviceId, channel);
  const int value = textureAt(position);
  // A disconnected record counts while the cell still shows the negation of its texture. A record
  // for texture 7 needs the value -7; once the cell shows 9 or -1, the record no longer holds the
  // place.
  if (const auto it = disconnectedSlots.find(position); it != disconnectedSlots.end())
    return it->second.matches(deviceId, channel) && value == -it->second.textureId;
  // Without a record, a live or empty cell is not retained; a negated id such as -7 is, provided
  // texture 7 still resolves to this device and channel.
  if (value >= -1) return false;
  const auto stream = streamShownBy(value);
  return stream && stream->deviceId == deviceId && stream->channel == channel;
}

bool MainLiveCells::hasRetainedMainPreviewPosition(const std::string& deviceId) const {
  for (const auto& [position, slot] : timedOutSlots.value())
    if (slot.deviceId == deviceId) return true;
  for (const auto& [position, slot] : waitingSlots.value())
    if (slot.deviceId == deviceId) return true;
  for (const auto& [position, slot] : disconnectedSlots)
    if (slot.deviceId == deviceId) return true;
  // Catches cells that keep a negated texture but have no record. List entries outside the main
  // window are turned down by the range check of the called method.
  const auto positions = positionsOf(deviceId);
  for (int channel = 0; channel < positions.length(); ++channel)
    if (isRetainedMainPreviewPosition(deviceId, channel, positions.at(channel))) return true;
  return false;
}

std::optional<int> MainLiveCells::findLiveTextureId(const std::string& deviceId, std::optional<int> channel) const {
  const auto textures = sources_.liveTexturesOf(deviceId);
  if (channel && *channel >= 0) {
    if (*channel < static_cast<int>(textures.size()) && textures[static_cast<size_t>(*channel)] > 0)
      return textures[static_cast<size_t>(*channel)];
    // A channel without a texture gives none instead of falling back to another channel's texture.
    return std::nullopt;
  }
  for (int texture : textures)
    if (texture > 0) return texture;
  return std::nullopt;
}

bool MainLiveCells::hasLiveTextureAtPosition(int position) const {
  if (isMainPosition(position)) return textureAt(position) > 0;
  const auto* context = sources_.extensionContextFor(position);
  if (!context) return false;
  // Extension windows number their cells from a base position, so the third cell after the base is
  // index 3 in that window's own texture array.
  const int local = position - context->basePosition();
  return local >= 0 && local < LiveExtensionWindowContext::kCapacity && context->textureIds()[local] > 0;
}

int MainLiveCells::findTextureSlotIndex(int textureId) const {
  // Without this guard an id of -1 would match the first empty cell.
  if (textureId <= 0) return -1;
  for (int p = 0; p < kMainCellCount; ++p) {
    const int value = textureAt(p);
    if (value == textureId || value == -textureId) return p;
    if (const auto it = timedOutSlots.value().find(p); it != timedOutSlots.value().end() && it->second.textureId == textureId)
      return p;
  }
  return -1;
}

bool MainLiveCells::hasActiveLiveTexture(const std::string& deviceId, bool isNvr, uint64_t nvrLiveMask) const {
  const auto textures = sources_.liveTexturesOf(deviceId);
  if (textures.empty()) return false;
  if (!isNvr) {
    for (int texture : textures)
      if (texture > 0) return true;
    return false;
  }
  // With an empty mask the loop below would find nothing missing and report full playback.
  if (nvrLiveMask == 0) return false;
  for (int channel = 0; channel < 64; ++channel) {
    if (!(nvrLiveMask & (uint64_t{1} << channel))) continue;
    // A texture list that ends before the channel counts as missing: mask 0b101 passes with
    // textures {5, 0, 8} and fails with {5, 0}.
    if (channel >= static_cast<int>(textures.size()) || textures[static_cast<size_t>(channel)] < 1) return false;
  }
  return true;
}

std::map<int, LivePreviewTimedOutSlot> MainLiveCells::timedOutEntriesForDevice(const std::string& deviceId) const {
  std::map<int, LivePreviewTimedOutSlot> entries;
  for (const auto& [position, slot] : timedOutSlots.value())
    if (slot.deviceId == deviceId) entries.emplace(position, slot);
  return entries;
}

int MainLiveCells::cellOfTexture(int textureId) const {
  // The sources' own index wins; the scan is the fallback and matches the exact value, so a
  // negated cell is not found here.
  if (const auto index = sources_.gridIndexOfTexture(textureId)) return *index;
  const auto& ids = textureIds.value();
  for (int p = 0; p < static_cast<int>(ids.size()); ++p)
    if (ids[static_cast<size_t>(p)] == textureId) return p;
  return -1;
}

std::vector<int> MainLiveCells::buildLivePreviewPositions(const std::string& deviceId) {
  PackedInt32Dynamic positions = positionsOf(deviceId);
  // Timed-out cells go in first and live textures second, so a channel that has both ends up with
  // the cell of its live texture. Channels with neither keep their listed position.
  for (const auto& [position, slot] : timedOutEntriesForDevice(deviceId))
    if (slot.channel >= 0) positions.setAt(slot.channel, position);
  const auto textures = sources_.liveTexturesOf(deviceId);
  for (int channel = 0; channel < static_cast<int>(textures.size()); ++channel) {
    const int texture = textures[static_cast<size_t>(channel)];
    if (texture <= 0) continue;
    const int cell = cellOfTexture(texture);
    if (cell >= 0) positions.setAt(channel, cell);
  }
  previewPos[deviceId] = positions;
  return {positions.values().begin(), positions.values().end()};
}

void MainLiveCells::clearDisconnectedMainSlotsForDevice(const std::string& deviceId) {
  // Texture values and position lists stay as they are, so a cell that still shows a negated
  // texture can remain retained through the stream lookup.
  std::erase_if(disconnectedSlots, [&](const auto& entry) { return entry.second.deviceId == deviceId; });
}

// The list is taken by value because the coroutine suspends between positions; the player is a
// reference and must outlive it.
QCoro::Task<void> resetLivePreviewPositions(player_binding::AppPlayerDesktop& player, std::vector<int> positions) {
  std::set<int> sent;
  for (int position : positions) {
    if (position < 0 || !sent.insert(position).second) continue;
    // Asked again for each position, since the player's state can change while an earlier release
    // is awaited.
    if (player.isInit() != true) continue;
    auto pending = player.releaseVideoSourceAtPosition(0, position, 0, std::string());
    (void)co_await std::move(pending);
  }
}

}  // namespace pages
