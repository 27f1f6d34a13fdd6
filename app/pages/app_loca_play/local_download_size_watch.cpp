/*
 * Keeps a byte count per device in step with the length of its growing file, reading the length on
 * start and again on each timer tick. The path and count maps belong to the caller and are held by
 * reference, so they must outlive the watch; only the timers are owned here. A tick looks its path
 * up anew, so removing or emptying the path from outside ends the watch at the next tick.
 */
#include "pages/app_loca_play/local_download_size_watch.h"

#include <chrono>

#include "pages/app_loca_play/local_cache_values.h"

namespace pages {

namespace local_download_size_watch_parts {
constexpr std::chrono::seconds kSizeWatchInterval{1};
}  // namespace local_download_size_watch_parts

using namespace local_download_size_watch_parts;

LocalDownloadSizeWatch::LocalDownloadSizeWatch(Bytes& currentDownloadBytes, Paths& currentDownloadFilePath)
    : bytes_(currentDownloadBytes), paths_(currentDownloadFilePath) {}

LocalDownloadSizeWatch::~LocalDownloadSizeWatch() { stopAll(); }

void LocalDownloadSizeWatch::start(const std::string& deviceId, const std::string& path) {
  stop(deviceId, true);
  if (path.empty()) return;
  paths_[deviceId] = path;
  updateBytes(deviceId, path);
  timers_[deviceId] = core::Clock::instance().repeating(kSizeWatchInterval, nullptr, [this, deviceId] { tick(deviceId); });
}

void LocalDownloadSizeWatch::tick(std::string deviceId) {
  const auto path = paths_.find(deviceId);
  if (path == paths_.end() || path->second.empty()) {
    stop(deviceId);
    return;
  }
  updateBytes(deviceId, path->second);
}

void LocalDownloadSizeWatch::stop(const std::string& deviceId, bool clearBytes) {
  if (auto timer = timers_.find(deviceId); timer != timers_.end()) {
    timer->second.cancel();
    timers_.erase(timer);
  }
  // Done even when there was no timer, so stop also drops a path left in the shared map.
  paths_.erase(deviceId);
  if (clearBytes)
    if (auto count = bytes_.find(deviceId); count != bytes_.end() && count->second) count->second->set(0);
}

void LocalDownloadSizeWatch::updateBytes(const std::string& deviceId, const std::string& path) {
  auto& count = bytes_[deviceId];
  // A new or null slot gets its counter here; an existing one is reused, so whoever holds it sees
  // the later values.
  if (!count) count = std::make_shared<core::Rx<int64_t>>(0);
  count->set(local_cache::safeFileLength(path));
}

std::string LocalDownloadSizeWatch::watchedPath(const std::string& deviceId) const {
  const auto path = paths_.find(deviceId);
  return path == paths_.end() ? std::string() : path->second;
}

void LocalDownloadSizeWatch::stopAll() {
  // Paths and counts stay as they are; only the timers go.
  for (auto& [device, timer] : timers_) timer.cancel();
  timers_.clear();
}

}  // namespace pages
