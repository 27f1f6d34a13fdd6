// The LAN host's sliding windows: per key, the instants of the requests allowed in the
// last 60 seconds on core::Clock. A refused request is not recorded.
//
// Keys hold what peers send (their addresses, the sessions they name), so a key whose
// window has emptied is forgotten, and at most kMaxLanRateKeys are kept: a new key past
// that replaces the one used longest ago.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <string>

namespace page_share {

inline constexpr std::chrono::milliseconds kLanRateWindow{60000};
inline constexpr std::size_t kMaxLanRateKeys = 4096;

class PageShareLanRateLimiter {
 public:
  bool allow(const std::string& key, int limit);
  void clear() { windows_.clear(); }
  std::size_t keyCount() const { return windows_.size(); }

 private:
  using Window = std::deque<std::chrono::milliseconds>;
  // Forgets every key whose newest request left the window.
  void sweep(std::chrono::milliseconds now);
  void makeRoom(std::chrono::milliseconds now);

  std::map<std::string, Window> windows_;
  std::chrono::milliseconds lastSweep_{0};
};

}  // namespace page_share
