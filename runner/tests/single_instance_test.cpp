#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>
#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "single_instance.h"

namespace runner {
namespace {

TEST(SingleInstanceLock, SecondHolderRetriesSixteenTimesThenGivesUp) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("instance.lock").toStdString();
  SingleInstanceLock first(path);
  ASSERT_EQ(first.Acquire(), SingleInstanceLock::Outcome::Owned);

  std::vector<int> waits;
  SingleInstanceLock second(path, [&](int ms) { waits.push_back(ms); });
  EXPECT_EQ(second.Acquire(), SingleInstanceLock::Outcome::HeldElsewhere);
  EXPECT_EQ(second.attempts(), 16);
  EXPECT_EQ(waits, std::vector<int>(15, 100));
  EXPECT_FALSE(second.owned());
}

TEST(SingleInstanceLock, ReleasedDuringRetriesIsTakenOver) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("instance.lock").toStdString();
  auto first = std::make_unique<SingleInstanceLock>(path);
  ASSERT_EQ(first->Acquire(), SingleInstanceLock::Outcome::Owned);

  int waits = 0;
  SingleInstanceLock second(path, [&](int) {
    if (++waits == 3) first.reset();
  });
  EXPECT_EQ(second.Acquire(), SingleInstanceLock::Outcome::Owned);
  EXPECT_EQ(second.attempts(), 4);
}

TEST(SingleInstanceLock, UnusableFolderRunsWithoutTheRule) {
  SingleInstanceLock lock("/nonexistent-folder-for-test/instance.lock", [](int) {});
  EXPECT_EQ(lock.Acquire(), SingleInstanceLock::Outcome::Unprotected);
}

TEST(ActivationServer, RaisesOnlyAWindowWithTheExactTitle) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("activate").toStdString();
  QWidget window;
  window.setWindowTitle("Corvane Durud");
  window.showMinimized();
  ActivationServer server(path, &window);
  ASSERT_TRUE(server.listening());

  // The client blocks; run it on a thread while the event loop serves it.
  auto ask = [&](const std::string& title) {
    std::atomic<int> result{-1};
    std::thread client([&] { result = ActivateRunningInstance(path, title) ? 1 : 0; });
    while (result.load() < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client.join();
    return result.load() == 1;
  };
  EXPECT_FALSE(ask("Corvane"));
  EXPECT_TRUE(window.isMinimized());
  EXPECT_TRUE(ask("Corvane Durud"));
  EXPECT_FALSE(window.isMinimized());
  EXPECT_FALSE(ActivateRunningInstance(dir.filePath("nobody").toStdString(), "Corvane Durud"));
}

}  // namespace
}  // namespace runner
