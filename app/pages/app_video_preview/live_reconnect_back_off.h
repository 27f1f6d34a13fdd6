// How long the live page waits before its next attempt to bring a device's stream back:
// nothing before the first attempt after a picture, then "liveReconnectFirstWaitMs" of
// the client's durations, doubled after every further attempt up to the longest. Counted
// per device from its last picture, with the longest attempt since then (what the page
// logs once the picture is back). Plain bookkeeping, UI thread.
#pragma once

#include <chrono>
#include <map>
#include <string>

namespace pages {

class LiveReconnectBackOff {
 public:
  struct Attempts {
    int made = 0;
    std::chrono::milliseconds longest{0};  // the longest one took
  };

  std::chrono::milliseconds waitBeforeNext(const std::string& deviceId) const;
  void noteAttempt(const std::string& deviceId) { ++attempts_[deviceId].made; }
  void noteAttemptTook(const std::string& deviceId, std::chrono::milliseconds took);
  // A picture came (or the device is no longer reconnected): the count starts again.
  void forget(const std::string& deviceId) { attempts_.erase(deviceId); }
  Attempts attemptsOf(const std::string& deviceId) const;
  int attempts(const std::string& deviceId) const { return attemptsOf(deviceId).made; }
  void clear() { attempts_.clear(); }

 private:
  std::map<std::string, Attempts> attempts_;
};

}  // namespace pages
