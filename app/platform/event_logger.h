// The event-tracking logger. Nothing initialises it in this system, so every log()
// fails with the not-initialised message; the account service logs that failure.
#pragma once

#include <cstdint>
#include <string>

#include "platform/outcome.h"

namespace platform {

struct TrackedEvent {
  std::string appVersion;
  std::string area;
  std::string params;
  std::string channel;
  std::string deviceId;
  std::string ip;
  std::string language;
  std::string model;
  std::string systemVersion;
  std::string productId;
  std::string userId;
  std::string visitId;
  int64_t visitStartTime = 0;
  int64_t visitEndTime = 0;
};

inline constexpr const char* kEventLoggerNotInited = "EventLogger 未初始化！请先调用 init 方法";

class EventLogger {
 public:
  static EventLogger& instance();

  bool isInited() const { return _isInited; }
  Outcome<bool> log(const TrackedEvent& event) const;

 private:
  EventLogger() = default;
  bool _isInited = false;
};

}  // namespace platform
