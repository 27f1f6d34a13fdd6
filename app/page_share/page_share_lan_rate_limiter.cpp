/*
 * Each call to `allow` first sweeps stale keys, at most once per window length, then drops the
 * key's aged instants and records the present one if the limit leaves room.
 */
#include "page_share/page_share_lan_rate_limiter.h"

#include "core/clock.h"

namespace page_share {

bool PageShareLanRateLimiter::allow(const std::string& key, int limit) {
  const std::chrono::milliseconds now = core::Clock::instance().monotonic();
  if (now - lastSweep_ >= kLanRateWindow) sweep(now);
  auto found = windows_.find(key);
  if (found == windows_.end()) {
    // Tested before inserting, so a key that may never pass takes no place from another.
    if (limit <= 0) return false;
    makeRoom(now);
    found = windows_.emplace(key, Window{}).first;
  }
  Window& window = found->second;
  while (!window.empty() && now - window.front() >= kLanRateWindow) window.pop_front();
  if (static_cast<int>(window.size()) >= limit) return false;
  window.push_back(now);
  return true;
}

void PageShareLanRateLimiter::sweep(std::chrono::milliseconds now) {
  lastSweep_ = now;
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (it->second.empty() || now - it->second.back() >= kLanRateWindow) {
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
}

void PageShareLanRateLimiter::makeRoom(std::chrono::milliseconds now) {
  if (windows_.size() < kMaxLanRateKeys) return;
  // The sweep also removes empty windows, so every window left for the scan below has a `back()`
  // to compare.
  sweep(now);
  if (windows_.size() < kMaxLanRateKeys) return;
  auto oldest = windows_.begin();
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->second.back() < oldest->second.back()) oldest = it;
  }
  windows_.erase(oldest);
}

}  // namespace page_share
