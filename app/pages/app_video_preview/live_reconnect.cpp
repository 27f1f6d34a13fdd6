/*
 * Moves device ids from a waiting list into a set of running connections, where an id holds its
 * place until finish is called for it.
 */
#include "pages/app_video_preview/live_reconnect.h"

#include <algorithm>

namespace pages {

void DeferredPlayAllConnections::schedule(const std::string& deviceId, int batch) {
  if (active_.contains(deviceId)) return;
  auto found = std::find_if(pending_.begin(), pending_.end(), [&](const auto& item) { return item.first == deviceId; });
  if (found != pending_.end()) {
    found->second = batch;
  } else {
    pending_.emplace_back(deviceId, batch);
  }
}

std::optional<std::string> DeferredPlayAllConnections::takeNext(int currentBatch) {
  while (active_.size() < kMaxActive && !pending_.empty()) {
    auto [deviceId, batch] = pending_.front();
    pending_.erase(pending_.begin());
    // Already taken off the list, so a skipped entry is gone: with (A,1), (B,2) waiting and batch
    // 2, B is returned and nothing waits.
    if (batch != currentBatch || active_.contains(deviceId)) continue;
    active_.insert(deviceId);
    return deviceId;
  }
  return std::nullopt;
}

}  // namespace pages
