#include "basedeps/main_thread_runner.h"

#include <mutex>
#include <utility>

namespace {

// Shared ownership inside the slot lets PostToMainThread call post() outside the
// lock (a task run inline may post again or replace the runner) while a
// concurrent replacement cannot free the runner under it.
struct RunnerSlot {
  std::mutex mutex;
  std::shared_ptr<IMainThreadRunner> runner;
};

// Never destroyed: threads that outlive static destruction may still post.
RunnerSlot& slot() {
  static auto* const instance = new RunnerSlot;
  return *instance;
}

std::shared_ptr<IMainThreadRunner> currentRunner() {
  RunnerSlot& s = slot();
  std::lock_guard lock(s.mutex);
  return s.runner;
}

}  // namespace

IMainThreadRunner::~IMainThreadRunner() = default;

IMainThreadRunner* IMainThreadRunner::instance() { return currentRunner().get(); }

void IMainThreadRunner::setInstance(std::unique_ptr<IMainThreadRunner> runner) {
  std::shared_ptr<IMainThreadRunner> previous(std::move(runner));
  {
    RunnerSlot& s = slot();
    std::lock_guard lock(s.mutex);
    s.runner.swap(previous);
  }
  // The previous runner is released here, outside the lock, so that its
  // destructor may use the slot.
}

void PostToMainThread(IMainThreadRunner::Task task) {
  if (auto runner = currentRunner()) runner->post(std::move(task));
}
