/*
 * Keeps a snapshot of the grid positions saved per device and channel, and tells which of them are
 * taken. byDevice lists positions by channel, while owners maps a position back to its devices and
 * channels; both come from the same reread of the settings box. Rereads run through one refresh
 * chain. A play-all batch first forces a reread, then reserves positions from it, and those
 * reservations count only while playAllBatchId still names that batch.
 */
#include "pages/app_video_preview/saved_live_positions.h"

#include <cstdint>

#include "logging/kq_log.h"
#include "pages/app_video_preview/live_cell_records.h"
#include "pages/app_video_preview/packed_int32_dynamic.h"

namespace pages {

namespace saved_live_positions {

// A step without work, run on the refresh chain to wait for it or to stand in for a reread whose
// object is gone.
QCoro::Task<void> nothing() { co_return; }

}  // namespace saved_live_positions

// Keeps the list's length, as the index is the channel. Numbers {3, -1, 5000000000} become {3, -1,
// -1}, since a value beyond 32 bits is dropped, not wrapped. A list with no position of 0 or more,
// such as an empty one or one of texts, counts as nothing saved.
std::optional<std::vector<int>> SavedLivePositions::savedListFromStored(const core::KvValue& value) {
  std::vector<int> list;
  if (const auto* numbers = std::get_if<std::vector<int64_t>>(&value)) {
    for (int64_t n : *numbers) list.push_back(n >= INT32_MIN && n <= INT32_MAX ? static_cast<int>(n) : -1);
  } else if (const auto* texts = std::get_if<std::vector<std::string>>(&value)) {
    list.assign(texts->size(), -1);  // a text is not a number
  } else {
    return std::nullopt;
  }
  for (int p : list)
    if (p >= 0) return list;
  return std::nullopt;
}

// A new playAllBatchId switches old reservations off without clearing the map, so lookups must go
// through this test.
bool SavedLivePositions::reservationsInForce() const {
  return playAllReservationBatchId >= 0 && playAllReservationBatchId == playAllBatchId;
}

std::optional<std::string> SavedLivePositions::reservationAt(int position) const {
  if (!reservationsInForce()) return std::nullopt;
  const auto it = playAllReservations.find(position);
  if (it == playAllReservations.end()) return std::nullopt;
  return it->second;
}

// The result can be -1, a channel in the list without a position; none means that the device or
// channel is not listed.
std::optional<int> SavedLivePositions::savedPositionOf(const std::string& deviceId, int channel) const {
  const auto it = byDevice.find(deviceId);
  if (it == byDevice.end() || channel < 0 || channel >= static_cast<int>(it->second.size())) return std::nullopt;
  return it->second[static_cast<size_t>(channel)];
}

bool SavedLivePositions::isOwnSavedChannelPosition(const std::string& deviceId, int channel, int position) const {
  return savedPositionOf(deviceId, channel) == position;
}

// Another channel of the same device is also another owner: if A saved position 4 for channels 0
// and 1, asking for A's channel 0 gives true.
bool SavedLivePositions::isSavedPositionReservedByAnotherOwner(int position, const std::string& deviceId,
                                                               int channel) const {
  if (const auto reserved = reservationAt(position); reserved && *reserved != deviceId) return true;
  const auto it = owners.find(position);
  if (it == owners.end()) return false;
  for (const auto& [owner, channels] : it->second) {
    if (owner != deviceId) return true;
    for (int c : channels)
      if (c != channel) return true;
  }
  return false;
}

// An owned position stays free only if the device saved it for an allowed channel and nobody else
// claims it, or a reservation settles the claim. If A saved 2 and 5 and B saved 5, A is blocked at
// 5 but not at 2; with 5 reserved for A, neither is blocked.
std::set<int> SavedLivePositions::blockedSavedPositionsForDevice(
    const std::string& deviceId, const std::optional<std::set<int>>& allowedOwnChannels) const {
  std::set<int> own;
  if (const auto it = byDevice.find(deviceId); it != byDevice.end())
    for (int channel = 0; channel < static_cast<int>(it->second.size()); ++channel)
      if (!allowedOwnChannels || allowedOwnChannels->contains(channel)) own.insert(it->second[static_cast<size_t>(channel)]);
  std::set<int> blocked;
  for (const auto& [position, byOwner] : owners) {
    const auto reserved = reservationAt(position);
    if (reserved && *reserved != deviceId) {
      blocked.insert(position);
      continue;
    }
    std::set<int> mine;
    bool other = false;
    for (const auto& [owner, channels] : byOwner) {
      if (owner != deviceId) {
        other = true;
        continue;
      }
      mine = channels;
      // With a channel filter, the device's own channels outside it compete like another device.
      if (allowedOwnChannels)
        for (int c : channels) other = other || !allowedOwnChannels->contains(c);
    }
    bool mineAllowed = !mine.empty();
    if (allowedOwnChannels) {
      mineAllowed = false;
      for (int c : mine) mineAllowed = mineAllowed || allowedOwnChannels->contains(c);
    }
    const bool ownAllowed = own.contains(position) && mineAllowed;
    if (ownAllowed && (reserved == deviceId || !other)) continue;
    blocked.insert(position);
  }
  return blocked;
}

QCoro::Task<void> SavedLivePositions::refreshSnapshot(bool force) {
  if (!force && reservationsInForce()) {
    // Keep the snapshot the reservations were made from; only wait for the refreshes
    // already asked for.
    auto pending = refreshChain_.run(saved_live_positions::nothing);
    co_await std::move(pending);
    co_return;
  }
  // The step may run after this object is gone: it looks at the life token first.
  auto pending = refreshChain_.run([this, life = std::weak_ptr<int>(life_)]() {
    return life.expired() ? saved_live_positions::nothing() : rereadSnapshot(life);
  });
  // No member is used after this wait, because the object may be gone by then.
  co_await std::move(pending);
}

QCoro::Task<void> SavedLivePositions::rereadSnapshot(std::weak_ptr<int> life) {
  // Built in locals because the loop can wait: until the end, readers keep seeing the previous
  // snapshot. Without a user or a settings box both maps end up empty.
  std::map<std::string, std::vector<int>> lists;
  std::map<int, std::map<std::string, std::set<int>>> savedOwners;
  const auto userId = source_.signedInUserId();
  const auto* box = source_.settingsBox();
  if (userId && box) {
    for (const auto& device : source_.desktopDevices()) {
      const auto stored = box->get(savedLivePositionKey(*userId, device.deviceId));
      // Devices without a usable list are skipped before the NVR wait, so channels are loaded only
      // where they matter.
      if (!stored || !savedListFromStored(*stored)) continue;
      if (device.isNvr) {
        auto hydrate = source_.hydrateNvrChannels(device.deviceId);
        co_await std::move(hydrate);
        if (life.expired()) co_return;
      }
      // Read again after the wait: the box may have changed meanwhile.
      const auto current = box->get(savedLivePositionKey(*userId, device.deviceId));
      auto list = current ? savedListFromStored(*current) : std::nullopt;
      if (!list) continue;
      bool any = false;
      for (int channel = 0; channel < static_cast<int>(list->size()); ++channel) {
        int& position = (*list)[static_cast<size_t>(channel)];
        // Overwritten, not erased, so that later channels keep their index: {4, 7} with channel 0
        // unavailable becomes {-1, 7}.
        if (device.isNvr && source_.isNvrChannelUnavailable(device.deviceId, channel)) position = -1;
        any = any || position >= 0;
      }
      if (!any) continue;
      for (int channel = 0; channel < static_cast<int>(list->size()); ++channel) {
        const int position = (*list)[static_cast<size_t>(channel)];
        if (isGlobalPosition(position)) savedOwners[position][device.deviceId].insert(channel);
      }
      lists[device.deviceId] = std::move(*list);
    }
  }
  // Both maps are replaced with no wait between them, so they describe the same reread.
  byDevice = std::move(lists);
  owners = std::move(savedOwners);
}

// Gives the indexes of entries, those with saved positions first, each group in its given order.
// If A has none, B saved {4, 7} and C saved {7, 9}, the result is 1, 2, 0, and B holds 4 and 7
// while C holds 9. An empty result for non-empty entries means that the batch was overtaken during
// the wait.
QCoro::Task<std::vector<size_t>> SavedLivePositions::preparePlayAllReservations(std::vector<SavedPositionDevice> entries,
                                                                                int batch) {
  std::weak_ptr<int> life = life_;
  // Forced, so preparing the same batch twice rereads as well, although its reservations are in
  // force.
  auto refresh = refreshSnapshot(true);
  co_await std::move(refresh);
  if (life.expired() || batch != playAllBatchId) co_return std::vector<size_t>{};
  playAllReservations.clear();
  playAllReservationBatchId = batch;
  std::vector<size_t> saved;
  std::vector<size_t> unsaved;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    const auto it = byDevice.find(entry.deviceId);
    if (it == byDevice.end() || it->second.empty()) {
      unsaved.push_back(i);
      continue;
    }
    saved.push_back(i);
    for (int channel = 0; channel < static_cast<int>(it->second.size()); ++channel) {
      const int position = it->second[static_cast<size_t>(channel)];
      // The earliest entry wins a shared position, and only the channel that won it is held for an
      // NVR below.
      if (!isGlobalPosition(position) || playAllReservations.contains(position)) continue;
      playAllReservations[position] = entry.deviceId;
      if (entry.isNvr) source_.holdSavedNvrChannel(entry.deviceId, channel, position);
    }
  }
  KQLog::info("一键播放位置预留 batch=" + std::to_string(batch) + " saved=" + std::to_string(saved.size()) +
              " unsaved=" + std::to_string(unsaved.size()) + " slots=" + std::to_string(playAllReservations.size()));
  saved.insert(saved.end(), unsaved.begin(), unsaved.end());
  co_return saved;
}

}  // namespace pages
