// Runs the event loop until a condition holds (or a generous deadline passes); whether
// the caller runs on the UI thread.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <chrono>
#include <thread>

namespace engine {

template <typename Predicate>
bool WaitFor(Predicate done, int timeout_ms = 5000) {
  QDeadlineTimer deadline(timeout_ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline bool OnUiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Lets everything already posted run.
inline void DrainEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace engine
