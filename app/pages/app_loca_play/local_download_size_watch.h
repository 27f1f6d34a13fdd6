// The size of each device's file being downloaded, read once at the start of the
// transfer and every second on core::Clock until the watch stops. One timer per device;
// every timer ends with the watch (the tab's close).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/rx.h"

namespace pages {

class LocalDownloadSizeWatch {
 public:
  using Bytes = std::map<std::string, std::shared_ptr<core::Rx<int64_t>>>;
  using Paths = std::map<std::string, std::string>;

  LocalDownloadSizeWatch(Bytes& currentDownloadBytes, Paths& currentDownloadFilePath);
  ~LocalDownloadSizeWatch();
  LocalDownloadSizeWatch(const LocalDownloadSizeWatch&) = delete;
  LocalDownloadSizeWatch& operator=(const LocalDownloadSizeWatch&) = delete;

  // Replaces the device's watch (bytes back to 0); an empty path only stops it.
  void start(const std::string& deviceId, const std::string& path);
  void stop(const std::string& deviceId, bool clearBytes = false);
  // Reads the file's length into the device's byte count.
  void updateBytes(const std::string& deviceId, const std::string& path);
  // The watched path, or empty.
  std::string watchedPath(const std::string& deviceId) const;
  bool isWatching(const std::string& deviceId) const { return timers_.count(deviceId) != 0; }
  // Cancels and forgets every timer.
  void stopAll();

 private:
  void tick(std::string deviceId);  // a copy: stopping may end the timer that calls it

  Bytes& bytes_;
  Paths& paths_;
  std::map<std::string, core::TimerHandle> timers_;
};

}  // namespace pages
