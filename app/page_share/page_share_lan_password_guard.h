// The LAN host's guard against guessed share passwords: failed password checks are
// counted per peer address, across its connections and whatever session texts it sends.
// The first kFreeFailures cost nothing more; each later one locks the address out of
// password checks for a time that doubles with every failure (30 s, 60 s, ... at most an
// hour). A right password clears the address; an address quiet for a day is forgotten.
// At most kMaxAddresses are kept: a new one past that replaces the longest quiet one.
// core::Clock's monotonic time; UI thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

namespace page_share {

class PageShareLanPasswordGuard {
 public:
  static constexpr int kFreeFailures = 6;  // as many as the password window allows a minute
  static constexpr std::chrono::milliseconds kFirstLockOut{30000};
  static constexpr std::chrono::milliseconds kLongestLockOut{3600000};
  static constexpr std::chrono::milliseconds kMemory{24 * 3600000};
  static constexpr std::size_t kMaxAddresses = 1024;

  // Whether `address` may have a password checked now.
  bool mayTry(const std::string& address);
  void recordFailure(const std::string& address);
  void recordSuccess(const std::string& address) { addresses_.erase(address); }
  void clear() { addresses_.clear(); }
  std::size_t addressCount() const { return addresses_.size(); }

 private:
  struct Record {
    int failures = 0;
    std::chrono::milliseconds lastFailure{0};
    std::chrono::milliseconds lockedUntil{0};
  };
  void forgetQuiet(std::chrono::milliseconds now);

  std::map<std::string, Record> addresses_;
};

}  // namespace page_share
