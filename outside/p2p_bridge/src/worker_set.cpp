#include "worker_set.h"

namespace p2p_bridge {

WorkerSet::~WorkerSet() {
  std::list<Worker> workers;
  {
    std::lock_guard lock(_mutex);
    workers.swap(_workers);
  }
  for (Worker& worker : workers) worker.thread.join();
}

void WorkerSet::start(std::function<void()> work) {
  std::lock_guard lock(_mutex);
  for (auto it = _workers.begin(); it != _workers.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = _workers.erase(it);
    } else {
      ++it;
    }
  }
  Worker worker;
  worker.thread = std::thread([work = std::move(work), done = worker.done] {
    work();
    done->store(true);
  });
  _workers.push_back(std::move(worker));
}

}  // namespace p2p_bridge
