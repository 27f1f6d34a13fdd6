/*
 * Provides one process-wide logger whose log() ignores the event and answers from the initialised
 * flag alone.
 */
#include "platform/event_logger.h"

namespace platform {

EventLogger& EventLogger::instance() {
  static EventLogger instance;
  return instance;
}

Outcome<bool> EventLogger::log(const TrackedEvent& /*event*/) const {
  if (!_isInited) return Outcome<bool>::failure("not_initialized", kEventLoggerNotInited);
  return Outcome<bool>::success(true);
}

}  // namespace platform
