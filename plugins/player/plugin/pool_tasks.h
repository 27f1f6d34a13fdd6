// Long method work as named tasks on the process's thread pool, with the reply
// handed back to the UI thread.
#pragma once

#include <functional>
#include <string>

#include "engine/encodable_value.h"
#include "plugin/desk_player_plugin.h"

namespace player {

inline constexpr int kRequestPriority = 4;  // requests and downloads
inline constexpr int kLoopPriority = 3;     // replay loops, cache tasks, media probes

// Sends the value on the UI thread: only while the plugin lives, unless `always`.
void PostReply(const AliveFlag& alive, const ReplyPtr& reply, engine::EncodableValue value, bool always = false);

struct ReplyTask {
  int priority = kRequestPriority;
  std::string name;
  std::function<engine::EncodableValue()> work;  // runs on a pool thread
  engine::EncodableValue failure;                // replied when the pool refuses the task
  std::function<void(const char* error)> logScheduleFailure;  // error null: not a std::exception
  bool replyAlways = false;
};

// Submits the task (its future is dropped); a refused submission is logged and
// answered with `failure` at once.
void SubmitReplyTask(DeskPlayerPlugin& plugin, const ReplyPtr& reply, ReplyTask task);

// Runs `work`; an exception becomes `failure` after `log` (error null when the
// exception was not a std::exception).
engine::EncodableValue Guarded(const std::function<engine::EncodableValue()>& work, engine::EncodableValue failure,
                               const std::function<void(const char* error)>& log);

}  // namespace player
