// Threads for the blocking engine calls (connects, device queries), joined when the
// set goes away. Finished threads are joined at the next start.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace p2p_bridge {

class WorkerSet {
 public:
  ~WorkerSet();
  void start(std::function<void()> work);

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
  };
  std::mutex mutex_;
  std::list<Worker> workers_;
};

}  // namespace p2p_bridge
