// The app logger's link to the native side: the native log plugin's method and
// event channels and the app information that carries the console flag.
#pragma once

#include <functional>
#include <string>

#include "logging/kq_log_level.h"

namespace engine {
class BinaryMessenger;
}

namespace kqlog_native {

inline constexpr const char* kMethodChannel = "kq_log/method";
inline constexpr const char* kEventChannel = "kq_log/event";
inline constexpr const char* kAppInfoChannel = "app_info";

// Asks the app information for the console flag, listens to the native log lines
// (once per messenger) and sets the native level. A null messenger does nothing.
void attach(engine::BinaryMessenger* messenger, KQLogLevel level);
// Stops listening and forgets the messenger.
void detach();

// Invokes a method without arguments on "kq_log/method"; `done` runs once the reply
// (of any kind) is in, at once when no messenger is attached.
void invoke(const std::string& method, std::function<void()> done);

}  // namespace kqlog_native
