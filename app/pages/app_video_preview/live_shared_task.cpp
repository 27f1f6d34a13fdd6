#include "pages/app_video_preview/live_shared_task.h"

#include <exception>
#include <stdexcept>

namespace pages {

std::shared_ptr<LiveSharedTask> LiveSharedTask::start(QCoro::Task<void> work) {
  auto task = std::make_shared<LiveSharedTask>();
  (void)run(task->reply_, std::move(work));
  return task;
}

QCoro::Task<void> LiveSharedTask::run(std::shared_ptr<Reply> reply, QCoro::Task<void> work) {
  std::optional<std::string> failure;
  try {
    co_await std::move(work);
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown exception";
  }
  reply->set(std::move(failure));
}

QCoro::Task<void> LiveSharedTask::wait() const { return waitFor(reply_); }

QCoro::Task<void> LiveSharedTask::waitFor(std::shared_ptr<Reply> reply) {
  auto awaiter = Reply::wait(reply);
  const std::optional<std::string> failure = co_await awaiter;
  if (failure) throw std::runtime_error(*failure);
}

}  // namespace pages
