// A piece of the live page's work that has been started and that any number of
// coroutines may wait for, before or after it ended: the time-limit clean-ups and the
// reconnect restarts of a device are kept under the device's id so that later work
// waits for them or joins them. UI thread only.
#pragma once

#include <QCoroTask>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/shared_reply.h"

namespace pages {

class LiveSharedTask {
 public:
  // Starts `work` at once; its end (or its error text) is kept for every waiter.
  static std::shared_ptr<LiveSharedTask> start(QCoro::Task<void> work);

  bool done() const { return reply_->ready(); }
  // Completes when the work has ended: its error text, none when it succeeded.
  QCoro::Task<std::optional<std::string>> outcome() const;

 private:
  using Reply = platform::SharedReply<std::optional<std::string>>;
  static QCoro::Task<void> run(std::shared_ptr<Reply> reply, QCoro::Task<void> work);
  static QCoro::Task<std::optional<std::string>> outcomeOf(std::shared_ptr<Reply> reply);

  std::shared_ptr<Reply> reply_ = std::make_shared<Reply>();
};

using LiveSharedTaskPtr = std::shared_ptr<LiveSharedTask>;

// Removes the entry of `key` only while it still holds `task`.
void forgetLiveTask(std::map<std::string, LiveSharedTaskPtr>& tasks, const std::string& key,
                    const LiveSharedTaskPtr& task);
// The task of `key` still running in `tasks`, else the work of `start`, started and kept
// there while it runs.
LiveSharedTaskPtr joinOrStartLiveTask(std::map<std::string, LiveSharedTaskPtr>& tasks, const std::string& key,
                                      const std::function<QCoro::Task<void>()>& start);

}  // namespace pages
