// Runs the event loop with a fake clock that keeps pace with the real one, for tests
// against the simulators: camsim and cloudsim answer in real time while the code under
// test waits on clock time.
#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>

#include "core/fake_clock.h"

namespace testsupport {

// Until `done` holds or `timeoutMs` passed: false then. With a `pace` above 1 the clock
// runs that many times faster than real time (a long wait of the code under test whose
// peers need only a little real time).
inline bool waitFollowingRealTime(core::FakeClock& clock, const std::function<bool()>& done, int timeoutMs = 20000,
                                  int pace = 1) {
  QElapsedTimer elapsed;
  elapsed.start();
  qint64 followed = 0;
  return QTest::qWaitFor(
      [&] {
        const qint64 now = elapsed.elapsed();
        clock.advance(std::chrono::milliseconds((now - followed) * pace));
        followed = now;
        return done();
      },
      timeoutMs);
}

// Until the task finished.
inline bool runFollowingRealTime(core::FakeClock& clock, QCoro::Task<void>&& task, int timeoutMs = 30000) {
  auto done = std::make_shared<bool>(false);
  std::move(task).then([done] { *done = true; });
  return waitFollowingRealTime(clock, [&] { return *done; }, timeoutMs);
}

}  // namespace testsupport
