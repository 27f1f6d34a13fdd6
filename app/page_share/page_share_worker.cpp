#include "page_share/page_share_worker.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace page_share {

namespace {
std::atomic<int> g_workersStarted{0};
}

int pageShareWorkersStarted() { return g_workersStarted.load(); }

namespace worker_detail {

bool startWorker(std::shared_ptr<PoolLink> link, std::function<void()> work) {
  try {
    std::thread([link = std::move(link), work = std::move(work)] {
      work();
      std::lock_guard lock(link->mutex);
      if (link->relay) {
        QMetaObject::invokeMethod(
            link->relay, [relay = link->relay] { emit relay->finished(); }, Qt::QueuedConnection);
      }
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  g_workersStarted.fetch_add(1);
  return true;
}

}  // namespace worker_detail

}  // namespace page_share
