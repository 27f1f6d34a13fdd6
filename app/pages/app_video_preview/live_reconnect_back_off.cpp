/*
 * Keeps an attempt record per device and works out the next wait from its count; forgetting the
 * device brings the wait back to zero.
 */
#include "pages/app_video_preview/live_reconnect_back_off.h"

#include <algorithm>

#include "basedeps/durations.h"

namespace pages {

LiveReconnectBackOff::Attempts LiveReconnectBackOff::attemptsOf(const std::string& deviceId) const {
  const auto found = attempts_.find(deviceId);
  return found == attempts_.end() ? Attempts{} : found->second;
}

void LiveReconnectBackOff::noteAttemptTook(const std::string& deviceId, std::chrono::milliseconds took) {
  const auto found = attempts_.find(deviceId);
  // A time reported after forget() finds no record and is dropped.
  if (found != attempts_.end()) found->second.longest = std::max(found->second.longest, took);
}

std::chrono::milliseconds LiveReconnectBackOff::waitBeforeNext(const std::string& deviceId) const {
  const int made = attempts(deviceId);
  if (made == 0) return std::chrono::milliseconds(0);
  const auto longest = basedeps::clientDuration("liveReconnectLongestWaitMs");
  auto wait = basedeps::clientDuration("liveReconnectFirstWaitMs");
  // With 1000 ms first and 5000 ms longest, one to four attempts give 1000, 2000, 4000 and 5000;
  // the loop ends once the longest is reached.
  for (int i = 1; i < made && wait < longest; ++i) wait *= 2;
  return std::min(wait, longest);
}

}  // namespace pages
