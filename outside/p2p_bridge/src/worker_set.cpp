#include "worker_set.h"

namespace p2p_bridge {

WorkerSet::~WorkerSet() {
  std::list<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (Worker& worker : workers) worker.thread.join();
}

void WorkerSet::start(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
  Worker worker;
  worker.thread = std::thread([work = std::move(work), done = worker.done] {
    work();
    done->store(true);
  });
  workers_.push_back(std::move(worker));
}

}  // namespace p2p_bridge
