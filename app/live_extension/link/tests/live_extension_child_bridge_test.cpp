#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "await_task.h"
#include "link_test_peer.h"
#include "live_extension/link/live_extension_child_bridge.h"

using namespace live_extension;
using namespace linktest;

namespace {

using Reply = std::optional<core::Result<Json>>;

// A window's bridge connected to a fake main end that has read its hello.
struct ChildBridgeFixture : ::testing::Test {
  QTcpServer server;
  std::unique_ptr<QTcpSocket> main;
  LiveExtensionChildBridge bridge;
  std::vector<Json> messages;
  int shutdowns = 0;
  int disconnects = 0;
  Json hello;

  void SetUp() override {
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    bridge.setLaunchArgs({server.serverPort(), std::string(48, 'a'), 2});
    LiveExtensionChildBridge::Handlers handlers;
    handlers.onMessage = [this](Json message) -> QCoro::Task<void> {
      messages.push_back(message);
      co_return;
    };
    handlers.onShutdown = [this]() -> QCoro::Task<void> {
      ++shutdowns;
      co_return;
    };
    handlers.onDisconnect = [this]() -> QCoro::Task<void> {
      ++disconnects;
      co_return;
    };
    const auto started = testsupport::awaitTask(bridge.startChildBridge(std::move(handlers)));
    ASSERT_TRUE(started && started->ok()) << (started ? started->errorMessage : "no answer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
    main.reset(server.nextPendingConnection());
    main->setParent(nullptr);
    const auto frame = readFrame(*main);
    ASSERT_TRUE(frame);
    hello = *frame;
  }

  // Starts a command and keeps its outcome in `slot`.
  void send(const std::string& command, std::shared_ptr<Reply> slot) {
    bridge.sendChildCommand(command).then([slot](core::Result<Json> result) { *slot = std::move(result); });
  }
};

TEST_F(ChildBridgeFixture, SaysHelloThenNamesCommandsInSequenceAndMatchesTheirResults) {
  EXPECT_EQ(hello, (Json{{"type", "hello"}, {"token", std::string(48, 'a')}, {"windowId", 2}}));
  auto first = std::make_shared<Reply>();
  auto second = std::make_shared<Reply>();
  send("status", first);
  send("layout", second);
  const auto one = readFrame(*main);
  const auto two = readFrame(*main);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(*one, (Json{{"type", "command"}, {"requestId", "child-1"}, {"command", "status"}, {"arguments", Json::object()}}));
  EXPECT_EQ((*two)["requestId"], "child-2");
  // Answers out of order, one nobody waits for, and events between them.
  writeLine(*main, R"({"type":"result","requestId":"child-9","success":true})");
  writeLine(*main, R"({"type":"state","page":1})");
  writeLine(*main, R"({"type":"result","requestId":"child-2","success":false})");
  writeLine(*main, "[1]");
  writeLine(*main, R"({"type":"focus"})");
  writeLine(*main, R"({"type":"result","requestId":"child-1","success":true})");
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->has_value() && second->has_value(); }, 5000));
  EXPECT_EQ((*first)->value->at("success"), true);
  EXPECT_EQ((*second)->value->at("requestId"), "child-2");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["type"], "state");
  EXPECT_EQ(messages[1]["type"], "focus");
}

TEST_F(ChildBridgeFixture, WaitingCommandsFailWhenTheMainEndGoesOrTheWindowClosesTheBridge) {
  std::vector<std::shared_ptr<Reply>> waiting;
  for (int i = 0; i < 3; ++i) send("action", waiting.emplace_back(std::make_shared<Reply>()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->bytesAvailable() > 0; }, 5000));
  main->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return disconnects == 1; }, 5000));
  for (const auto& reply : waiting) {
    ASSERT_TRUE(reply->has_value());
    EXPECT_EQ((*reply)->errorMessage, LiveExtensionChildBridge::kDisconnected);
  }
  EXPECT_FALSE(bridge.isConnected());
  const auto late = testsupport::awaitTask(bridge.sendChildCommand("status"));
  ASSERT_TRUE(late);
  EXPECT_EQ(late->errorMessage, LiveExtensionChildBridge::kNotConnected);
}

TEST_F(ChildBridgeFixture, ClosingTheBridgeFailsWaitingCommandsAsClosed) {
  std::vector<std::shared_ptr<Reply>> waiting;
  for (int i = 0; i < 3; ++i) send("status", waiting.emplace_back(std::make_shared<Reply>()));
  ASSERT_TRUE(testsupport::awaitTaskVoid(bridge.closeChildBridge()));
  for (const auto& reply : waiting) {
    ASSERT_TRUE(reply->has_value());
    EXPECT_EQ((*reply)->errorMessage, LiveExtensionChildBridge::kClosed);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->state() == QAbstractSocket::UnconnectedState; }, 5000));
  EXPECT_EQ(shutdowns, 0);
}

TEST_F(ChildBridgeFixture, ShutdownRunsItsHandlerThenTheDisconnectOne) {
  writeLine(*main, R"({"type":"shutdown"})");
  writeLine(*main, R"({"type":"state"})");
  ASSERT_TRUE(QTest::qWaitFor([&] { return disconnects == 1; }, 5000));
  EXPECT_EQ(shutdowns, 1);
  EXPECT_TRUE(messages.empty()) << "nothing is read after the shutdown";
}

TEST(LiveExtensionChildBridgeTest, StartFailsWithoutArgumentsOrListener) {
  LiveExtensionChildBridge bare;
  const auto noArgs = testsupport::awaitTask(bare.startChildBridge({}));
  ASSERT_TRUE(noArgs);
  EXPECT_FALSE(noArgs->ok());

  // Nothing listens on port 1 of the test's own loopback.
  LiveExtensionChildBridge refused;
  refused.setLaunchArgs({1, "t", 1});
  const auto noListener = testsupport::awaitTask(refused.startChildBridge({}));
  ASSERT_TRUE(noListener);
  EXPECT_FALSE(noListener->ok());
  EXPECT_FALSE(refused.isConnected());
}

}  // namespace
