// The wake-up connection against a plain TCP server on loopback, with the fake clock.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <poll.h>
#include <sys/socket.h>

#include "core/fake_clock.h"
#include "device/wakeup/socket_server.h"

using namespace std::chrono_literals;

namespace device {
namespace {

// Sockets run in real time on the event loop while the idle check and the connect time-out follow
// clock_, so waiting in a test never triggers either of them.
class SocketServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.listen(QHostAddress::LocalHost)); }

  // The next connection the server accepts.
  QTcpSocket* accepted() {
    // Gives null after 5 seconds, hence the ASSERT_TRUE after each call.
    if (!QTest::qWaitFor([&] { return server_.hasPendingConnections(); }, 5000)) return nullptr;
    return server_.nextPendingConnection();
  }

  // Waits until `peer` has `size` bytes or is closed.
  QByteArray readFrom(QTcpSocket* peer, int size) {
    QByteArray got;
    static_cast<void>(QTest::qWaitFor(
        [&] {
          // Reads before looking at the state, so bytes that arrived just ahead of a close are
          // still collected.
          got += peer->readAll();
          return got.size() >= size || peer->state() != QAbstractSocket::ConnectedState;
        },
        5000));
    return got;
  }

  int port() const { return server_.serverPort(); }

  // Must stay above installed_, which is built from it and has to be destroyed first.
  core::FakeClock clock_;
  core::ScopedClock installed_{clock_};
  QTcpServer server_;
  std::vector<std::string> received_;
};

TEST_F(SocketServerTest, ClosesAfterMoreThanFiveQuietSecondsAndReconnectsForTheNextMessage) {
  SocketServer connection("127.0.0.1", port(), [this](const std::string& text) { received_.push_back(text); });
  QTcpSocket* first = accepted();
  ASSERT_TRUE(first);
  ASSERT_TRUE(QTest::qWaitFor([&] { return connection.isConnected(); }, 5000));
  // Input at fake time 0 sets the start of the quiet period, and waiting for its delivery makes
  // sure it was counted before the clock moves.
  first->write(QByteArray::fromStdString(_socketBuffer(R"({"event":"register"})")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return received_.size() == 1; }, 5000));

  clock_.advance(5000ms);  // five seconds exactly: not yet
  QTest::qWait(50);
  EXPECT_TRUE(connection.isConnected());
  EXPECT_EQ(first->state(), QAbstractSocket::ConnectedState);
  // Now 10 seconds quiet, over the limit. The close happens inside advance(), so it can be checked
  // without waiting.
  clock_.advance(5000ms);
  EXPECT_FALSE(connection.isConnected());
  EXPECT_TRUE(QTest::qWaitFor([&] { return first->state() != QAbstractSocket::ConnectedState; }, 5000));
  // Leaves time for an unwanted reconnect to show up.
  QTest::qWait(50);
  EXPECT_FALSE(server_.hasPendingConnections());  // nothing reconnects by itself

  const std::string frame = _socketBuffer(R"({"event":"getStatus","did":"B"})");
  connection.send(frame);
  QTcpSocket* second = accepted();
  ASSERT_TRUE(second);
  EXPECT_EQ(readFrom(second, static_cast<int>(frame.size())).toStdString(), frame);
}

TEST_F(SocketServerTest, AFrameOverTheCapClosesTheConnection) {
  SocketServer connection("127.0.0.1", port(), [this](const std::string& text) { received_.push_back(text); });
  QTcpSocket* peer = accepted();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return connection.isConnected(); }, 5000));
  // A good frame, then a length one over the cap with just four bytes behind it: the length alone
  // must cause the close, without waiting for the body, and the good frame must still be
  // delivered.
  peer->write(QByteArray::fromStdString(_socketBuffer("{}") + _int4byte(kMaxFrameBytes + 1) + "xxxx"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return peer->state() != QAbstractSocket::ConnectedState; }, 5000));
  EXPECT_FALSE(connection.isConnected());
  EXPECT_EQ(received_, std::vector<std::string>{"{}"});
}

TEST_F(SocketServerTest, AMessageIsDroppedWhenItsConnectFails) {
  // Read before close(), because a server that is not listening reports port 0.
  const int closedPort = port();
  server_.close();
  SocketServer connection("127.0.0.1", closedPort, nullptr);
  // Lets the refusal of the constructor's own connect arrive, so the send below has to start a new
  // one.
  QTest::qWait(100);
  EXPECT_FALSE(connection.isConnected());
  connection.send(_socketBuffer(R"({"event":"lost"})"));  // its connect is refused too
  QTest::qWait(100);
  ASSERT_TRUE(server_.listen(QHostAddress::LocalHost, static_cast<quint16>(closedPort)));
  const std::string frame = _socketBuffer(R"({"event":"register"})");
  connection.send(frame);  // connects again, then writes
  QTcpSocket* peer = accepted();
  ASSERT_TRUE(peer);
  EXPECT_EQ(readFrom(peer, static_cast<int>(frame.size())).toStdString(), frame);
  QTest::qWait(50);
  // Nothing follows the second frame, and it was the first to arrive, so the lost one was neither
  // kept nor sent late.
  EXPECT_TRUE(peer->readAll().isEmpty());
}

TEST_F(SocketServerTest, BytesSentWhileConnectingAreWrittenOnceTheConnectFinished) {
  SocketServer connection("127.0.0.1", port(), nullptr);
  // The constructor's connect is still in flight, as no event loop has run since, so both frames
  // wait in the queue.
  connection.send(_socketBuffer("{}"));
  connection.send(_socketBuffer("[]"));
  QTcpSocket* peer = accepted();
  ASSERT_TRUE(peer);
  // Each frame is a 4-byte length and 2 bytes of text, so two make 12, and they must arrive in the
  // order sent.
  EXPECT_EQ(readFrom(peer, 12).toStdString(), _socketBuffer("{}") + _socketBuffer("[]"));
  QTest::qWait(50);
  EXPECT_FALSE(server_.hasPendingConnections());  // one connection served both
}

TEST_F(SocketServerTest, AFrameSentOnAnOpenConnectionLeavesBeforeTheEventLoopRunsAgain) {
  SocketServer connection("127.0.0.1", port(), nullptr);
  QTcpSocket* peer = accepted();
  ASSERT_TRUE(peer);
  // Needed first: a frame sent during the connect would wait for the event loop and defeat the
  // test.
  ASSERT_TRUE(QTest::qWaitFor([&] { return connection.isConnected(); }, 5000));

  const std::string frame = _socketBuffer(R"({"event":"getStatus","did":"A"})");
  connection.send(frame);
  // Read the peer's descriptor directly, without a turn of the event loop that would
  // let the client's socket write what it buffered.
  pollfd ready{static_cast<int>(peer->socketDescriptor()), POLLIN, 0};
  // Waits in the kernel for up to a second without running Qt events, so only bytes already
  // flushed by send() can make it succeed.
  ASSERT_EQ(::poll(&ready, 1, 1000), 1);
  std::string got(frame.size(), '\0');
  // MSG_DONTWAIT makes a missing frame fail the check instead of hanging the test.
  EXPECT_EQ(::recv(ready.fd, got.data(), got.size(), MSG_DONTWAIT), static_cast<ssize_t>(frame.size()));
  EXPECT_EQ(got, frame);
}

}  // namespace
}  // namespace device
