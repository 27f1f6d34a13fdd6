/*
 * Runs a task's action, counting it only after it completes.
 */
#include "model/pc_utils/repeatable_task.h"

namespace model {

QCoro::Task<void> RepeatableTask::run() {
  if (usedUp() || !action) co_return;
  co_await action();
  ++_runs;
}

}  // namespace model
