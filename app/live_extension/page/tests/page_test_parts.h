// What the window page's tests share: the page's own window (what the page asked of
// it) and the main end of the page's bridge on loopback.
#pragma once

#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "core/fake_clock.h"
#include "link_test_peer.h"
#include "live_extension/page/live_extension_window_page_state.h"

namespace live_extension {

struct FakeWindow final : ExtensionWindowControl {
  void setTitle(const QString& title) override { titles.push_back(title); }
  void showNormalAndRaise() override { ++raised; }
  bool isAlwaysOnTop() const override { return onTop; }
  void setAlwaysOnTop(bool on) override { onTop = on; }
  void focus() override { ++focused; }
  bool isFullScreen() const override { return fullScreen; }
  void setFullScreen(bool on) override { fullScreen = on; }
  bool fullScreen = false;
  std::vector<QString> titles;
  int raised = 0;
  int focused = 0;
  bool onTop = false;
};

// A page test's parts: the fake clock, the main end's listener and socket, the page's
// bridge and window, and the notices the page showed.
struct PageTestParts {
  core::FakeClock clock;
  core::ScopedClock scoped{clock};
  QTcpServer server;
  std::unique_ptr<QTcpSocket> main;
  LiveExtensionChildBridge bridge;
  FakeWindow window;
  std::vector<QString> snacks;
};

// Takes the bridge's connection into `main` and reads its hello.
inline bool acceptBridgeHello(QTcpServer& server, std::unique_ptr<QTcpSocket>& main) {
  if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000)) return false;
  main.reset(server.nextPendingConnection());
  main->setParent(nullptr);
  return linktest::readFrame(*main).has_value();
}

// Answers the next command with `reply`'s fields; the command's frame.
inline std::optional<Json> answerNextCommand(QTcpSocket& main, const Json& reply) {
  const auto command = linktest::readFrame(main);
  if (!command) return std::nullopt;
  Json result = reply;
  result["type"] = "result";
  result["requestId"] = (*command)["requestId"];
  linktest::writeLine(main, result.dump());
  return command;
}

}  // namespace live_extension
