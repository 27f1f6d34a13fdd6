// A live extension service over fake processes and page scenes, on the fake clock,
// with window ends that connect to it on loopback through the real bridge, as a
// window process would.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "await_task.h"
#include "clock_following_wait.h"
#include "core/fake_clock.h"
#include "live_extension/link/live_extension_child_bridge.h"
#include "live_extension/service/live_extension_window_service.h"
#include "platform/shared_reply.h"
#include "shell/startup/live_extension_launch_args.h"

namespace servicetest {

using live_extension::Json;

// Stands in for a child process whose end is reported later, from the event loop. terminate and
// kill record that they were called and then share exitLater, so the first exit code wins:
// terminate followed by kill reports 15, never 9.
class FakeProcess final : public live_extension::ChildProcess {
 public:
  explicit FakeProcess(int64_t pid) : pid_(pid) {}
  int64_t processId() const override { return pid_; }
  bool running() const override { return running_; }
  void terminate() override {
    terminated = true;
    // With exitsOnTerminate off, the process keeps running after terminate, until kill or a direct
    // exitLater ends it.
    if (exitsOnTerminate) exitLater(15);
  }
  void kill() override {
    killed = true;
    exitLater(9);
  }
  // Ends the process as the system reports it: from the event loop.
  void exitLater(int code) {
    if (!running_) return;
    // running() turns false here, before onExit has run, so a second call returns early and cannot
    // queue another report.
    running_ = false;
    // The timer holds a plain pointer to this process, so the process must live until the event
    // loop has run it. The launcher's list of started processes keeps it alive.
    QTimer::singleShot(0, QCoreApplication::instance(), [this, code] {
      // onExit is emptied before the call, so the handler runs at most once and may set a new
      // onExit while it runs.
      if (onExit) std::exchange(onExit, {})(code);
    });
  }
  bool terminated = false;
  bool killed = false;
  bool exitsOnTerminate = true;

 private:
  int64_t pid_;
  bool running_ = true;
};

struct Started {
  live_extension::ChildStart start;
  std::shared_ptr<FakeProcess> process;
};

class FakeLauncher final : public live_extension::ChildLauncher {
 public:
  QCoro::Task<core::Result<std::shared_ptr<live_extension::ChildProcess>>> start(live_extension::ChildStart start) override {
    // The pid follows from the number started so far: 1000 for the first, 1001 for the second.
    auto process = std::make_shared<FakeProcess>(1000 + int64_t(started.size()));
    // The test shares the process with the caller, and keeps the start data from which a window
    // end later takes its arguments and token.
    started.push_back({start, process});
    co_return core::Result<std::shared_ptr<live_extension::ChildProcess>>::success(process);
  }
  std::vector<Started> started;
};

// Scenes answer texture ids from 100 on; each release is counted. While `hold` is set
// an acquisition waits for it; with `fail` it is refused.
class FakeLeases final : public pages::PageSceneLeaseService {
 public:
  QCoro::Task<core::Result<pages::PageSceneLease>> acquire(pages::PageSceneConsumerType consumer,
                                                           pages::PageSceneKey key) override {
    // Recorded before the wait and the refusal, so held and refused requests are listed too.
    acquired.push_back({consumer, key});
    // The local copy keeps this reply alive if the test clears or replaces hold meanwhile. fail is
    // read only after the wait, so a test can still decide the outcome of a held request.
    if (const auto waitFor = hold) {
      auto waiting = platform::SharedReply<bool>::wait(waitFor);
      co_await waiting;
    }
    if (fail) co_return core::Result<pages::PageSceneLease>::failure("scene refused");
    pages::PageSceneLease lease;
    lease.key = key;
    lease.textureId = nextTexture++;
    // The id is captured by value, as nextTexture has moved on by then. Releasing a lease twice
    // lists its id twice.
    lease.release = [this, id = lease.textureId] { released.push_back(id); };
    co_return core::Result<pages::PageSceneLease>::success(lease);
  }
  std::vector<std::pair<pages::PageSceneConsumerType, pages::PageSceneKey>> acquired;
  std::vector<int64_t> released;
  int64_t nextTexture = 100;
  std::shared_ptr<platform::SharedReply<bool>> hold;
  bool fail = false;
};

// One window process's end: its bridge and what it received.
struct WindowEnd {
  live_extension::LiveExtensionChildBridge bridge;
  std::vector<Json> messages;
  bool shutdown = false;
  bool disconnected = false;
  bool closeOnShutdown = true;

  bool connect(const Started& started) {
    // The arguments go through the real parser, while the token comes from the environment. A
    // missing variable is passed on as an empty token, which leaves the decision to the parser.
    const auto args = shell::LiveExtensionLaunchArgs::fromCommandLine(
        started.start.arguments,
        started.start.environment.count("CORVANE_LIVE_EXTENSION_TOKEN")
            ? started.start.environment.at("CORVANE_LIVE_EXTENSION_TOKEN").toStdString()
            : std::string());
    if (!args) return false;
    bridge.setLaunchArgs({args->port, args->token, args->windowId});
    live_extension::LiveExtensionChildBridge::Handlers handlers;
    handlers.onMessage = [this](Json message) -> QCoro::Task<void> {
      messages.push_back(std::move(message));
      co_return;
    };
    handlers.onShutdown = [this]() -> QCoro::Task<void> {
      shutdown = true;
      // With closeOnShutdown off, the window notes the request but leaves its bridge open, as a
      // window that does not react would.
      if (closeOnShutdown) co_await bridge.closeChildBridge();
    };
    handlers.onDisconnect = [this]() -> QCoro::Task<void> {
      disconnected = true;
      co_return;
    };
    const auto connected = testsupport::awaitTask(bridge.startChildBridge(std::move(handlers)));
    return connected && connected->ok();
  }
  bool initialized() const {
    for (const auto& message : messages)
      if (message.value("type", "") == "initialize") return true;
    return false;
  }
  int countOf(const std::string& type) const {
    int count = 0;
    for (const auto& message : messages) count += message.value("type", "") == type;
    return count;
  }
  // Returns nullopt both when no reply came and when the reply is a failure, so a test cannot tell
  // the two apart here.
  std::optional<Json> command(const std::string& name, Json arguments = Json::object()) {
    auto result = testsupport::awaitTask(bridge.sendChildCommand(name, std::move(arguments)));
    if (!result || !result->ok()) return std::nullopt;
    return *result->value;
  }
};

struct ServiceFixture : ::testing::Test {
  core::FakeClock clock;
  core::ScopedClock scopedClock{clock};
  FakeLauncher launcher;
  FakeLeases leases;
  // Read anew at each query, so a test can change or empty it after SetUp. The first two values
  // are 8 GiB and 4 GiB.
  std::optional<services::WindowsMemoryStatus> memory =
      services::WindowsMemoryStatus{8LL << 30, 4LL << 30, 50};
  std::vector<pages::LiveQuestion> questions;
  std::optional<int> answer = 1;
  // With answers {0, 2} and answer 1, the first question gets 0, the second 2 and later ones 1.
  // Only answer can be nullopt, for a question left without a choice.
  std::vector<int> answers;  // taken one per question before `answer`
  std::vector<QString> snacks;
  std::unique_ptr<live_extension::LiveExtensionWindowService> service;
  // Held by pointer because the bridge handlers capture the WindowEnd's address, which must not
  // move when the vector grows.
  std::vector<std::unique_ptr<WindowEnd>> windows;

  void SetUp() override {
    live_extension::LiveExtensionServiceNeeds needs;
    needs.launcher = &launcher;
    needs.leases = &leases;
    needs.ensureRenderPipeServer = []() -> QCoro::Task<bool> { co_return true; };
    needs.pipeName = "preview.renderpipe.42";
    needs.expandLiveSources = [](int64_t) -> QCoro::Task<core::Result<bool>> { co_return core::Result<bool>::success(true); };
    needs.memoryStatus = [this] { return memory; };
    needs.ask = [this](pages::LiveQuestion question) -> QCoro::Task<std::optional<int>> {
      questions.push_back(question);
      if (!answers.empty()) {
        const int next = answers.front();
        answers.erase(answers.begin());
        co_return next;
      }
      co_return answer;
    };
    needs.snack = [this](const QString& text) { snacks.push_back(text); };
    service = std::make_unique<live_extension::LiveExtensionWindowService>(std::move(needs));
  }

  // The window ends close while the service still exists. The events run last, so that exits
  // already queued fire while the launcher still holds their processes.
  void TearDown() override {
    for (auto& window : windows) (void)testsupport::awaitTaskVoid(window->bridge.closeChildBridge());
    service.reset();
    QCoreApplication::processEvents();
  }

  // The user's request, answered by a window end that connects: its id in `windows`.
  std::optional<size_t> openWindow() {
    // Shared with the callback, which may run after this function has given up. The inner optional
    // stays empty until the service answers, which keeps "pending" apart from "false".
    auto created = std::make_shared<std::optional<bool>>();
    const size_t launches = launcher.started.size();
    service->createExtensionWindow().then([created](bool ok) { *created = ok; });
    // An early answer also ends the wait, so a request turned down before any launch does not use
    // up the 5 seconds.
    if (!QTest::qWaitFor([&] { return launcher.started.size() == launches + 1 || created->has_value(); }, 5000))
      return std::nullopt;
    if (created->has_value()) return std::nullopt;
    auto& end = windows.emplace_back(std::make_unique<WindowEnd>());
    if (!end->connect(launcher.started.back())) return std::nullopt;
    // Both are needed: the service has answered and the window has its initialize message, so
    // callers can use either side at once.
    if (!QTest::qWaitFor([&] { return created->has_value() && end->initialized(); }, 5000)) return std::nullopt;
    if (!**created) return std::nullopt;
    return windows.size() - 1;
  }

  std::vector<std::pair<int, int>> summaries() const {
    std::vector<std::pair<int, int>> list;
    for (const auto& summary : service->windowSummaries()) list.emplace_back(summary.windowId, summary.basePosition);
    return list;
  }
};

}  // namespace servicetest
