#include "platform/event_logger.h"

namespace platform {

EventLogger& EventLogger::instance() {
  static EventLogger instance;
  return instance;
}

core::Result<bool> EventLogger::log(const TrackedEvent& /*event*/) const {
  if (!_isInited) return core::Result<bool>::failure("not_initialized", kEventLoggerNotInited);
  return core::Result<bool>::success(true);
}

}  // namespace platform
