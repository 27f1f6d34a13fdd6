/*
 * Keeps two process-wide sets of stalled device ids behind one mutex, one for each cause, and
 * reports a device as stalled while either set holds its id.
 */
#include "media_stall.h"

#include <mutex>
#include <set>

namespace camsim::media {

namespace {

struct StalledDevices {
  std::mutex mutex;
  std::set<std::string> ids;      // by the control line
  std::set<std::string> linkIds;  // by a link fault
};

StalledDevices& stalled() {
  static StalledDevices* instance = new StalledDevices;  // kept for threads still ending at exit
  return *instance;
}

// The member pointer picks the set, so neither cause can clear the other's mark. Marks don't
// count: after two calls with on, a single one with off removes the id.
void mark(std::set<std::string> StalledDevices::*which, const std::string& deviceId, bool on) {
  StalledDevices& s = stalled();
  std::lock_guard lock(s.mutex);
  if (on)
    (s.*which).insert(deviceId);
  else
    (s.*which).erase(deviceId);
}

}  // namespace

void setMediaStalled(const std::string& deviceId, bool on) { mark(&StalledDevices::ids, deviceId, on); }

void setLinkStalled(const std::string& deviceId, bool on) { mark(&StalledDevices::linkIds, deviceId, on); }

bool isMediaStalled(const std::string& deviceId) {
  StalledDevices& s = stalled();
  std::lock_guard lock(s.mutex);
  return s.ids.count(deviceId) != 0 || s.linkIds.count(deviceId) != 0;
}

}  // namespace camsim::media
