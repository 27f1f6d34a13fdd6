#include <gtest/gtest.h>

#include <QTest>
#include <stdexcept>
#include <string>
#include <vector>

#include "link_test_peer.h"
#include "live_extension/link/live_extension_connection.h"
#include "platform/shared_reply.h"

using namespace live_extension;
using namespace linktest;

namespace {

// A connection of window 2 whose handler records each command and answers from
// `answer`, which may wait on `gate`.
struct Harness {
  LoopbackPair pair;
  std::shared_ptr<LiveExtensionConnection> connection;
  std::vector<std::pair<std::string, Json>> commands;
  int closed = 0;
  std::shared_ptr<platform::SharedReply<bool>> gate;

  // The command loop holds its connection: it ends only when the connection closes.
  ~Harness() {
    if (connection) connection->dispose();
    if (gate) gate->set(false);
  }

  bool open() {
    if (!pair.open()) return false;
    auto reader = SocketLineReader::create(pair.accepted);
    connection = LiveExtensionConnection::create(
        2, pair.accepted, reader,
        [this](std::string command, Json arguments) -> QCoro::Task<Json> {
          commands.emplace_back(command, arguments);
          if (command == "slow") {
            auto waiting = platform::SharedReply<bool>::wait(gate);
            co_await waiting;
          }
          if (command == "throw") throw std::runtime_error("cell gone");
          co_return Json{{"success", true}, {"command", command}};
        },
        [this] { ++closed; });
    connection->start();
    return true;
  }
};

struct ConnectionFixture : ::testing::Test, Harness {
  void SetUp() override { ASSERT_TRUE(open()); }
};

TEST_F(ConnectionFixture, SkipsWhatIsNotACommandAndReadsIdsAndArgumentsLeniently) {
  writeLine(*pair.client, "[1,2]");
  writeLine(*pair.client, "not json");
  writeLine(*pair.client, R"({"type":"hello","token":"x"})");
  writeLine(*pair.client, R"({"type":"command","requestId":7,"command":"status","arguments":[1,2]})");
  writeLine(*pair.client, R"({"type":"command","command":"page","arguments":{"page":1}})");
  const auto first = readFrame(*pair.client);
  const auto second = readFrame(*pair.client);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, (Json{{"type", "result"}, {"requestId", "7"}, {"success", true}, {"command", "status"}}));
  EXPECT_EQ((*second)["requestId"], "");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].second, Json::object());
  EXPECT_EQ(commands[1].second, (Json{{"page", 1}}));
}

TEST_F(ConnectionFixture, RunsCommandsOneAtATimeWithEventsBetweenAndAnswersAThrowingOne) {
  gate = std::make_shared<platform::SharedReply<bool>>();
  writeLine(*pair.client, R"({"type":"command","requestId":"child-1","command":"slow"})");
  writeLine(*pair.client, R"({"type":"command","requestId":"child-2","command":"throw"})");
  writeLine(*pair.client, R"({"type":"command","requestId":"child-3","command":"status"})");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.empty(); }, 5000));
  QTest::qWait(100);
  EXPECT_EQ(commands.size(), 1u) << "the next command waits for the running one";
  connection->sendEvent("state", Json{{"page", 3}});
  const auto event = readFrame(*pair.client);
  ASSERT_TRUE(event);
  EXPECT_EQ(*event, (Json{{"type", "state"}, {"page", 3}}));
  gate->set(true);
  std::vector<Json> results;
  for (int i = 0; i < 3; ++i) {
    const auto frame = readFrame(*pair.client);
    ASSERT_TRUE(frame);
    results.push_back(*frame);
  }
  EXPECT_EQ(results[0]["requestId"], "child-1");
  EXPECT_EQ(results[1], (Json{{"type", "result"}, {"requestId", "child-2"}, {"success", false}, {"error", "cell gone"}}));
  EXPECT_EQ(results[2]["requestId"], "child-3");
  EXPECT_TRUE(connection->isOpen());
}

TEST_F(ConnectionFixture, DisposesOnceAndThenWritesNothing) {
  connection->dispose();
  connection->dispose();
  connection->sendEvent("focus");
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(connection->isOpen());
  ASSERT_TRUE(QTest::qWaitFor([&] { return pair.client->state() == QAbstractSocket::UnconnectedState; }, 5000));
  EXPECT_FALSE(pair.client->canReadLine());
}

TEST(LiveExtensionConnectionTest, EndsOnTheStreamsEndABadByteOrAnOverlongLine) {
  const std::vector<QByteArray> endings = {
      QByteArray(),                                // the window closes its end
      QByteArray("{\"type\":\"command\"}\xff\n"),   // not UTF-8
      QByteArray(int(kMaxLineBytes) + 10, 'a'),    // a line without end over the cap
  };
  for (size_t i = 0; i < endings.size(); ++i) {
    Harness h;
    ASSERT_TRUE(h.open());
    if (endings[i].isEmpty()) {
      h.pair.client->disconnectFromHost();
    } else {
      h.pair.client->write(endings[i]);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.closed == 1; }, 5000)) << i;
    EXPECT_FALSE(h.connection->isOpen()) << i;
    EXPECT_TRUE(h.commands.empty()) << i;
  }
}

}  // namespace
