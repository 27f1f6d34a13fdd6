#include "core/pool_task.h"

#include <stdexcept>

#include "basedeps/thread_pool.h"

namespace core::pool_detail {

RelayHolder::~RelayHolder() {
  {
    std::lock_guard lock(link->mutex);
    link->relay = nullptr;
  }
  relay->deleteLater();
}

bool postToAwaiter(const std::shared_ptr<PoolLink>& link, std::function<void()> call) {
  std::lock_guard lock(link->mutex);
  if (!link->relay) return false;
  return QMetaObject::invokeMethod(link->relay, std::move(call), Qt::QueuedConnection);
}

bool submit(std::string name, std::shared_ptr<PoolLink> link, std::function<void()> work) {
  try {
    (void)TolmThreadPool::getInstance().submit(
        TolmThreadPool::Priority::Normal, std::move(name), [link = std::move(link), work = std::move(work)] {
          try {
            work();
          } catch (...) {
            // the awaiting side gets no value
          }
          std::lock_guard lock(link->mutex);
          if (link->relay)
            QMetaObject::invokeMethod(link->relay, [relay = link->relay] { emit relay->finished(); }, Qt::QueuedConnection);
        });
  } catch (const std::runtime_error&) {
    return false;
  }
  return true;
}

}  // namespace core::pool_detail
