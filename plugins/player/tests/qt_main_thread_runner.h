// A main-thread runner for tests: tasks from other threads become queued calls on
// the application object.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "basedeps/main_thread_runner.h"

namespace playertest {

class QtMainThreadRunner : public IMainThreadRunner {
 public:
  void post(Task task) override {
    if (!task) return;
    if (isMainThread()) {
      task();
      return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
  }
  bool isMainThread() const override { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
  uint32_t scheduleOnce(Task, int32_t) override { return 0; }
  uint32_t scheduleRepeating(Task, int32_t) override { return 0; }
  bool cancel(uint32_t) override { return false; }
  void cancelAll() override {}
};

}  // namespace playertest
