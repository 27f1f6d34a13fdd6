#include "media_stall.h"

#include <mutex>
#include <set>

namespace camsim::media {

namespace {

struct StalledDevices {
  std::mutex mutex;
  std::set<std::string> ids;
};

StalledDevices& stalled() {
  static StalledDevices* instance = new StalledDevices;  // kept for threads still ending at exit
  return *instance;
}

}  // namespace

void setMediaStalled(const std::string& deviceId, bool on) {
  StalledDevices& s = stalled();
  std::lock_guard lock(s.mutex);
  if (on)
    s.ids.insert(deviceId);
  else
    s.ids.erase(deviceId);
}

bool isMediaStalled(const std::string& deviceId) {
  StalledDevices& s = stalled();
  std::lock_guard lock(s.mutex);
  return s.ids.count(deviceId) != 0;
}

}  // namespace camsim::media
