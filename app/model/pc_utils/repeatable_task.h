// A named asynchronous action with an optional run limit, and the names of the
// desktop wrapper's task lists.
#pragma once

#include <QCoroTask>
#include <functional>
#include <optional>
#include <string>

namespace model {

enum class TaskType { connected, disconnected, cacheDownload, all };

struct RepeatableTask {
  std::string id;
  std::function<QCoro::Task<void>()> action;
  std::optional<int> maxRuns;  // none: no limit
  int _runs = 0;

  // Runs the action while runs are left; a failure passes to the caller and the run
  // does not count.
  QCoro::Task<void> run();
  bool usedUp() const { return maxRuns && _runs >= *maxRuns; }
};

}  // namespace model
