// The LAN host's sliding windows: per key, the instants of the requests allowed in the
// last 60 seconds on core::Clock. A refused request is not recorded.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <string>

namespace page_share {

inline constexpr std::chrono::milliseconds kLanRateWindow{60000};

class PageShareLanRateLimiter {
 public:
  bool allow(const std::string& key, int limit);
  void clear() { windows_.clear(); }

 private:
  std::map<std::string, std::deque<std::chrono::milliseconds>> windows_;
};

}  // namespace page_share
