// The play-all action's background connections: devices that were not connected wait
// here, in the order they were deferred, each with the batch it was deferred for, and
// at most four of them are connected at once. A device is never connected twice at
// once. Plain bookkeeping; the controller starts and ends the connections. UI thread.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pages {

class DeferredPlayAllConnections {
 public:
  static constexpr size_t kMaxActive = 4;

  // Puts the device in the waiting list (a device already waiting keeps its place and
  // takes the new batch); nothing for a device being connected.
  void schedule(const std::string& deviceId, int batch);
  // The next device to connect for `currentBatch`, now counted as being connected;
  // none while four are being connected or nothing waits. Waiting entries of another
  // batch are dropped on the way.
  std::optional<std::string> takeNext(int currentBatch);
  // The device's connection ended.
  void finish(const std::string& deviceId) { active_.erase(deviceId); }
  // Drops every waiting device; running connections end by themselves.
  void clear() { pending_.clear(); }

  bool isActive(const std::string& deviceId) const { return active_.contains(deviceId); }
  size_t activeCount() const { return active_.size(); }
  size_t pendingCount() const { return pending_.size(); }

 private:
  std::vector<std::pair<std::string, int>> pending_;
  std::set<std::string> active_;
};

}  // namespace pages
