/*
 * Runs a coroutine once and lets several callers await its result. The result lives in a shared
 * Reply held by the running coroutine and by waiters as well as by the task object, so none of
 * them needs the task object to stay alive.
 */
#include "pages/app_video_preview/live_shared_task.h"

#include <exception>

namespace pages {

std::shared_ptr<LiveSharedTask> LiveSharedTask::start(QCoro::Task<void> work) {
  auto task = std::make_shared<LiveSharedTask>();
  (void)run(task->reply_, std::move(work));
  return task;
}

QCoro::Task<void> LiveSharedTask::run(std::shared_ptr<Reply> reply, QCoro::Task<void> work) {
  std::optional<std::string> failure;
  // An exception ends here as text; otherwise the reply would stay unset and its waiters would
  // hang.
  try {
    co_await std::move(work);
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown exception";
  }
  reply->set(std::move(failure));
}

QCoro::Task<std::optional<std::string>> LiveSharedTask::outcome() const { return outcomeOf(reply_); }

QCoro::Task<std::optional<std::string>> LiveSharedTask::outcomeOf(std::shared_ptr<Reply> reply) {
  auto awaiter = Reply::wait(reply);
  std::optional<std::string> failure = co_await awaiter;
  co_return failure;
}

LiveSharedTaskPtr joinOrStartLiveTask(std::map<std::string, LiveSharedTaskPtr>& tasks, const std::string& key,
                                      const std::function<QCoro::Task<void>()>& start) {
  if (auto running = tasks.find(key); running != tasks.end()) return running->second;
  auto task = LiveSharedTask::start(start());
  // Work that ended without suspending is not kept, since a later caller would join it as if it
  // were still running.
  if (!task->done()) tasks[key] = task;
  return task;
}

void forgetLiveTask(std::map<std::string, LiveSharedTaskPtr>& tasks, const std::string& key,
                    const LiveSharedTaskPtr& task) {
  auto found = tasks.find(key);
  // A newer task under the same key stays.
  if (found != tasks.end() && found->second == task) tasks.erase(found);
}

}  // namespace pages
