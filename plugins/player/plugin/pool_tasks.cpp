/*
 * Work runs on a pool thread and its value travels back to the UI thread as the reply; a refused
 * submission is answered directly by the caller's thread instead.
 */
#include "plugin/pool_tasks.h"

#include <exception>

#include "basedeps/main_thread_runner.h"
#include "basedeps/thread_pool.h"

namespace player {

void PostReply(const AliveFlag& alive, const ReplyPtr& reply, engine::EncodableValue value, bool always) {
  // The flag is read when the posted closure runs, not when it is posted, so a plugin that ends in
  // between gets no reply.
  PostToMainThread([alive, reply, value = std::move(value), always] {
    if (always || alive->load()) reply->Success(value);
  });
}

engine::EncodableValue Guarded(const std::function<engine::EncodableValue()>& work, engine::EncodableValue failure,
                               const std::function<void(const char* error)>& log) {
  try {
    return work();
  } catch (const std::exception& e) {
    if (log) log(e.what());
  } catch (...) {
    if (log) log(nullptr);
  }
  return failure;
}

void SubmitReplyTask(DeskPlayerPlugin& plugin, const ReplyPtr& reply, ReplyTask task) {
  try {
    TolmThreadPool::getInstance().submit(
        task.priority, task.name,
        [alive = plugin.alive(), reply, work = task.work, always = task.replyAlways] {
          PostReply(alive, reply, work(), always);
        });
    return;
  } catch (const std::exception& e) {
    if (task.logScheduleFailure) task.logScheduleFailure(e.what());
  } catch (...) {
    if (task.logScheduleFailure) task.logScheduleFailure(nullptr);
  }
  // Reached only after a caught exception.
  reply->Success(task.failure);
}

}  // namespace player
