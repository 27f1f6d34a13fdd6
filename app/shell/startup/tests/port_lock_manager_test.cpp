/*
 * Checks the loopback port that PortLockManager binds so that a second start can notice the first.
 * The tests hold a port with a plain QTcpServer or a child process and look at whether the manager
 * takes it, retries or gives up. A fake clock drives the retries, and the manager's state is
 * static, so cleanup() runs after each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoroTask>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include "core/fake_clock.h"
#include "reserved_port.h"
#include "shell/startup/port_lock_manager.h"
#include "startup_test_support.h"

using namespace std::chrono_literals;

namespace shell {
namespace {


// A loopback port that a test holds: found free, then bound by the returned server.
std::unique_ptr<QTcpServer> occupyAnyPort() {
  auto server = std::make_unique<QTcpServer>();
  // Port 0 lets the system choose a free one. The port stays taken until the returned server is
  // destroyed.
  if (!server->listen(QHostAddress::LocalHost, 0)) return nullptr;
  return server;
}

class PortLockManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { PortLockManager::cleanup(); }
};

TEST_F(PortLockManagerTest, RetriesThreeTimesOneSecondApartThenGivesUp) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  auto holder = occupyAnyPort();
  ASSERT_TRUE(holder);

  std::optional<bool> result;
  PortLockManager::ensureSingleInstanceWithRetry(holder->serverPort()).then([&](bool taken) { result = taken; });
  // The first attempt is made at once and the retries follow at 1, 2 and 3 seconds. At 2999 ms
  // there is still no result; the last millisecond brings the failure.
  for (int second = 1; second <= 3; ++second) {
    EXPECT_FALSE(result) << "ended before retry " << second;
    clock.advance(999ms);
    EXPECT_FALSE(result);
    clock.advance(1ms);
  }
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
  EXPECT_FALSE(PortLockManager::isHeld());
}

TEST_F(PortLockManagerTest, ARetryTakesThePortOnceItIsFree) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  auto holder = occupyAnyPort();
  ASSERT_TRUE(holder);
  const uint16_t port = holder->serverPort();

  std::optional<bool> result;
  PortLockManager::ensureSingleInstanceWithRetry(port).then([&](bool taken) { result = taken; });
  // The retry at one second still finds the port taken. It is freed after that, so the one at two
  // seconds succeeds.
  clock.advance(1000ms);
  holder.reset();
  clock.advance(1000ms);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result);

  // Held now: another binder of the port is refused.
  QTcpServer other;
  EXPECT_FALSE(other.listen(QHostAddress::LocalHost, port));
}

TEST_F(PortLockManagerTest, ReleasingTwiceIsHarmlessAndFreesThePort) {
  const testsupport::ReservedPort held;
  const uint16_t port = held.port();
  ASSERT_NE(port, 0);
  ASSERT_TRUE(PortLockManager::ensureSingleInstance(port));
  EXPECT_TRUE(PortLockManager::ensureSingleInstance(port));  // already held by this process
  PortLockManager::cleanup();
  PortLockManager::cleanup();
  EXPECT_FALSE(PortLockManager::isHeld());
  QTcpServer other;
  EXPECT_TRUE(other.listen(QHostAddress::LocalHost, port));
}

TEST_F(PortLockManagerTest, AnotherPortIsNotAffectedByAHeldOne) {
  auto holder = occupyAnyPort();
  ASSERT_TRUE(holder);
  // A refusal must leave nothing behind that would keep the manager from taking the free port
  // below.
  EXPECT_FALSE(PortLockManager::ensureSingleInstance(holder->serverPort()));
  const testsupport::ReservedPort held;
  const uint16_t port = held.port();
  ASSERT_NE(port, 0);
  EXPECT_TRUE(PortLockManager::ensureSingleInstance(port));
}

// Another user's process (a child turned uid 65534) listens on the port: that is no main
// window of this user's, and the start goes on without the port; a port this user's own
// process holds still sends it away.
TEST_F(PortLockManagerTest, APortHeldOnlyByAnotherUsersProcessDoesNotStopTheStart) {
  // Only root may start a child under another user's id.
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  QProcess stranger;
  // The child prints its port only after it listens, so reading that line also proves the port is
  // taken. It then blocks on its input and keeps the port until the test closes that channel.
  stranger.start("/usr/bin/setpriv",
                 {"--reuid", "65534", "--regid", "65534", "--clear-groups", "/usr/bin/python3", "-c",
                  "import socket, sys\n"
                  "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1)\n"
                  "print(s.getsockname()[1], flush=True); sys.stdin.read()"});
  ASSERT_TRUE(stranger.waitForReadyRead(10000)) << stranger.readAllStandardError().toStdString();
  const uint16_t port = static_cast<uint16_t>(stranger.readLine().trimmed().toUInt());
  ASSERT_NE(port, 0);

  // True means that the start may go on, not that the port is held; callers that need the latter
  // have to ask isHeld().
  EXPECT_TRUE(PortLockManager::ensureSingleInstance(port));
  EXPECT_FALSE(PortLockManager::isHeld()) << "nothing to hold: the stranger has the port";
  PortLockManager::cleanup();

  auto own = occupyAnyPort();
  ASSERT_TRUE(own);
  EXPECT_FALSE(PortLockManager::ensureSingleInstance(own->serverPort()));
  stranger.closeWriteChannel();
  stranger.waitForFinished(5000);
}

TEST_F(PortLockManagerTest, LockPortFollowsTheBrandUnlessOverridden) {
  PortLockManager::setLockPortOverride(40123);
  EXPECT_EQ(PortLockManager::lockPort(), 40123);
  // The override is static, so it is cleared here, which also brings back the brand's own port,
  // one of five from 21459 to 21463.
  PortLockManager::setLockPortOverride(std::nullopt);
  EXPECT_GE(PortLockManager::lockPort(), 21459);
  EXPECT_LE(PortLockManager::lockPort(), 21463);
}

}  // namespace
}  // namespace shell
