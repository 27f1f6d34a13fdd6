// Runs the event loop until a QCoro task finishes, for tests: the task's value, or
// none when it did not finish within the time.
#pragma once

#include <QCoroTask>
#include <QTest>
#include <chrono>
#include <memory>
#include <optional>

namespace testsupport {

template <typename T>
std::optional<T> awaitTask(QCoro::Task<T>&& task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto slot = std::make_shared<std::optional<T>>();
  std::move(task).then([slot](T value) { *slot = std::move(value); });
  if (!QTest::qWaitFor([&] { return slot->has_value(); }, int(timeout.count()))) return std::nullopt;
  return *slot;
}

}  // namespace testsupport

namespace testsupport {

// The same for a task without a value: true when it finished within the time.
inline bool awaitTaskVoid(QCoro::Task<void>&& task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto done = std::make_shared<bool>(false);
  std::move(task).then([done] { *done = true; });
  return QTest::qWaitFor([&] { return *done; }, int(timeout.count()));
}

}  // namespace testsupport
