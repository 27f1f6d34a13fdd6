/*
 * Raises SIGTERM and SIGINT in this process and checks that InterruptSignal passes them on in that
 * order, once the event loop runs.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "shell/startup/interrupt_signal.h"

namespace shell {
namespace {

TEST(InterruptSignal, SignalsReachTheActionOnTheEventLoop) {
  std::vector<int> received;
  ASSERT_TRUE(InterruptSignal::watch([&](int signal) { received.push_back(signal); }));
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_EQ(::raise(SIGINT), 0);
  EXPECT_TRUE(received.empty());  // never inside the handler
  QElapsedTimer timer;
  timer.start();
  while (received.size() < 2 && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
  InterruptSignal::stop();

  // A null new action makes sigaction only read the present one: after stop(), SIGINT has its
  // default effect again.
  struct sigaction current {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace shell
