#include "page_share/page_share_lan_rate_limiter.h"

#include "core/clock.h"

namespace page_share {

bool PageShareLanRateLimiter::allow(const std::string& key, int limit) {
  const std::chrono::milliseconds now = core::Clock::instance().monotonic();
  std::deque<std::chrono::milliseconds>& window = windows_[key];
  while (!window.empty() && now - window.front() >= kLanRateWindow) window.pop_front();
  if (static_cast<int>(window.size()) >= limit) return false;
  window.push_back(now);
  return true;
}

}  // namespace page_share
