// Waiting for a task at most so long on core::Clock: the task's value, or none when
// the time ran out first (the task goes on; its late value is dropped). UI thread only.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "platform/shared_reply.h"

namespace device {

template <typename T>
QCoro::Task<std::optional<T>> waitAtMost(QCoro::Task<T> task, std::chrono::milliseconds limit, QObject* context) {
  auto reply = std::make_shared<platform::SharedReply<std::optional<T>>>();
  core::TimerHandle timer = core::Clock::instance().singleShot(limit, context, [reply] { reply->set(std::nullopt); });
  std::move(task).then([reply](T value) { reply->set(std::move(value)); });
  auto awaiter = platform::SharedReply<std::optional<T>>::wait(reply);
  std::optional<T> value = co_await awaiter;
  timer.cancel();
  co_return value;
}

// A pending yes/no that completes once (connect and disconnect completers).
using BoolCompleter = std::shared_ptr<platform::SharedReply<bool>>;

inline QCoro::Task<bool> awaitCompleter(BoolCompleter completer) {
  auto awaiter = platform::SharedReply<bool>::wait(std::move(completer));
  co_return co_await awaiter;
}

}  // namespace device
