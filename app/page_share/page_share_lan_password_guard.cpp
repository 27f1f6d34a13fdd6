/*
 * Slows down password guessing per address: callers ask mayTry before a check and report a wrong
 * password with recordFailure. Lock-outs double with further failures, and the number of
 * remembered addresses is bounded.
 */
#include "page_share/page_share_lan_password_guard.h"

#include <algorithm>

#include "core/clock.h"

namespace page_share {

bool PageShareLanPasswordGuard::mayTry(const std::string& address) {
  const auto found = addresses_.find(address);
  if (found == addresses_.end()) return true;
  return core::Clock::instance().monotonic() >= found->second.lockedUntil;
}

void PageShareLanPasswordGuard::recordFailure(const std::string& address) {
  const std::chrono::milliseconds now = core::Clock::instance().monotonic();
  auto found = addresses_.find(address);
  if (found == addresses_.end()) {
    forgetQuiet(now);
    found = addresses_.emplace(address, Record{}).first;
  }
  Record& record = found->second;
  // A quiet address starts afresh, but never while still locked.
  if (now - record.lastFailure >= kMemory && now >= record.lockedUntil) record = Record{};
  ++record.failures;
  record.lastFailure = now;
  if (record.failures <= kFreeFailures) return;
  // The first failure past the free ones gives 0 doublings, the third gives 2, hence four times
  // kFirstLockOut. Capping at 30 bounds the shift.
  const int doublings = std::min(record.failures - kFreeFailures - 1, 30);
  const auto lockOut = std::min(kLongestLockOut, kFirstLockOut * (int64_t{1} << doublings));
  record.lockedUntil = now + lockOut;
}

void PageShareLanPasswordGuard::forgetQuiet(std::chrono::milliseconds now) {
  if (addresses_.size() < kMaxAddresses) return;
  for (auto it = addresses_.begin(); it != addresses_.end();) {
    const bool quiet = now - it->second.lastFailure >= kMemory && now >= it->second.lockedUntil;
    it = quiet ? addresses_.erase(it) : std::next(it);
  }
  // If nothing was quiet, the address whose last failure is oldest makes room, even if locked.
  if (addresses_.size() < kMaxAddresses) return;
  const auto oldest = std::min_element(addresses_.begin(), addresses_.end(), [](const auto& a, const auto& b) {
    return a.second.lastFailure < b.second.lastFailure;
  });
  addresses_.erase(oldest);
}

}  // namespace page_share
