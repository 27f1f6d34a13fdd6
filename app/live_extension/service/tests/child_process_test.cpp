// The window launcher's real processes: a child keeps its id after its end, and one
// whose owner lets go while it runs ends by itself rather than being killed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include "await_task.h"
#include "live_extension/service/child_process.h"

using namespace live_extension;

namespace {

std::shared_ptr<ChildProcess> startShell(const QString& script) {
  QtChildLauncher launcher(QStringLiteral("/bin/sh"));
  ChildStart start;
  start.arguments = {QStringLiteral("-c"), script};
  auto started = testsupport::awaitTask(launcher.start(std::move(start)));
  if (!started || !started->ok()) return nullptr;
  return *started->value;
}

// Whether `pid` runs (not gone, not a zombie waiting to be reaped).
// Until the process is reaped: an ended child that its QProcess has not yet seen end
// counts too, so that a case waiting for its end also waits for its QProcess to go.
bool running(int64_t pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

bool spinUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return condition();
}

}  // namespace

TEST(ChildProcessTest, AnEndedChildKeepsItsIdAndReportsItsExitCode) {
  const auto child = startShell(QStringLiteral("exit 3"));
  ASSERT_TRUE(child);
  const int64_t pid = child->processId();
  EXPECT_GT(pid, 0);
  std::optional<int> code;
  child->onExit = [&](int exitCode) { code = exitCode; };
  ASSERT_TRUE(spinUntil([&] { return code.has_value(); }, 5000));
  EXPECT_EQ(*code, 3);
  EXPECT_FALSE(child->running());
  EXPECT_EQ(child->processId(), pid);
}

TEST(ChildProcessTest, AChildLetGoWhileRunningEndsByItself) {
  auto child = startShell(QStringLiteral("sleep 0.6"));
  ASSERT_TRUE(child);
  const int64_t pid = child->processId();
  ASSERT_TRUE(running(pid));
  child.reset();
  // What the event loop does with objects deleted later (processEvents alone does not).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  spinUntil([] { return false; }, 300);
  EXPECT_TRUE(running(pid)) << "the child was killed when its handle went";
  EXPECT_TRUE(spinUntil(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !running(pid);
      },
      5000));
}
