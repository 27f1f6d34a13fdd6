#include "core/coro.h"

#include <QCoreApplication>
#include <QThread>
#include <coroutine>

#include "logging/kq_log.h"

namespace core {

namespace coro_cpp {

// Suspends and is resumed by a call queued on the thread's own event loop.
struct LaterTurn {
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> awaiting) const {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->thread() != QThread::currentThread()) return false;
    return QMetaObject::invokeMethod(app, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

}  // namespace coro_cpp

QCoro::Task<void> nextTurn() { co_await coro_cpp::LaterTurn{}; }

void logOperationFailure(const std::string& operation, const std::string& what) {
  KQLog::error(operation + " failed: " + what);
}

}  // namespace core
