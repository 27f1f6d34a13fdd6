// Extension windows over camsim with the real player library under the test display: the
// live page's controller plays into the windows' cells, and each window is the window
// page's own state, connected to the service on loopback through the real bridge as a
// window process would be. A camera the full main window has no room for opens window 1
// after "创建" and plays at position 64, a device that only window 2 shows is revealed
// there by the list's selection, and closing window 2 with "关闭" stops its streams on the
// camera. A camera playing in a window whose link stalls or drops (a reboot) shows that
// it reconnects in the window's cell (with its retry) and plays there again once its
// link goes on, and a window closed while its cell reconnects starts no session after
// the close.
// Tests skip without CORVANE_TEST_DISPLAY.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/coro.h"
#include "live_camsim_suite.h"
#include "live_extension/page/live_extension_window_page_state.h"
#include "live_extension/service/live_extension_window_service.h"
#include "live_link_fault_links.h"
#include "page_test_parts.h"
#include "pages/app_video_preview/live_page_services.h"
#include "player_binding/app_player_desktop.h"
#include "service_fixture.h"
#include "shell/startup/live_extension_launch_args.h"
#include "translations/tr.h"

namespace pages::live_logic_test {
namespace {

using live_extension::Json;

constexpr const char* kStreamStart = "livestream.cgi?streamid=10&";
constexpr const char* kStreamStop = "livestream.cgi?streamid=16&";

// One window process's page: its bridge, its window and its state.
struct WindowPage {
  live_extension::LiveExtensionChildBridge bridge;
  live_extension::FakeWindow window;
  std::vector<QString> snacks;
  bool processEnded = false;
  bool confirmWithClose = true;  // the answer to the closing question: "关闭"
  int closeQuestions = 0;
  std::unique_ptr<live_extension::LiveExtensionWindowPageState> state;

  bool connect(const servicetest::Started& started) {
    const auto args = shell::LiveExtensionLaunchArgs::fromCommandLine(
        started.start.arguments, started.start.environment.at("CORVANE_LIVE_EXTENSION_TOKEN").toStdString());
    if (!args) return false;
    bridge.setLaunchArgs({args->port, args->token, args->windowId});
    live_extension::ExtensionPageNeeds needs;
    needs.bridge = &bridge;
    needs.window = &window;
    needs.snack = [this](const QString& text) { snacks.push_back(text); };
    needs.closeProcess = [this] { processEnded = true; };
    needs.connectScene = [](QString, int64_t) -> QCoro::Task<void> { co_return; };
    needs.confirmClose = [this]() -> QCoro::Task<bool> {
      ++closeQuestions;
      co_return confirmWithClose;
    };
    state = std::make_unique<live_extension::LiveExtensionWindowPageState>(args->windowId, std::move(needs));
    return testsupport::awaitTaskVoid(state->startControlBridge()) &&
           QTest::qWaitFor([&] { return state->bridgeReady(); }, 10000);
  }
};

int countStarting(const std::vector<std::string>& texts, const std::string& prefix) {
  return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const std::string& text) {
    return text.rfind(prefix, 0) == 0;
  }));
}

class WindowStreamsCamsimTest : public LiveCamsimSuite {
 protected:
  static void SetUpTestSuite() { startWorld({"CAM1", "CAM2"}); }

  void SetUp() override {
    LiveCamsimSuite::SetUp();
    if (IsSkipped()) return;
    startServiceAndPage();
  }

  // The service over the test's launcher, and the live page's controller over it.
  void startServiceAndPage() {
    auto& player = player_binding::AppPlayerDesktop::instance();
    live_extension::LiveExtensionServiceNeeds needs;
    needs.launcher = &launcher;
    needs.leases = &leases;
    needs.ensureRenderPipeServer = []() -> QCoro::Task<bool> { co_return true; };
    needs.pipeName = "preview.renderpipe.camsim";
    needs.expandLiveSources = [&player](int64_t count) { return player.expandLiveSources(count); };
    needs.memoryStatus = [] { return services::WindowsMemoryStatus{8LL << 30, 4LL << 30, 50}; };
    // Every question is answered with its "创建" button (dismissed without one); the
    // answered button's name is kept.
    needs.ask = [this](pages::LiveQuestion question) -> QCoro::Task<std::optional<int>> {
      for (const auto& button : question.buttons) {
        if (button.text != shell::trKey("创建")) continue;
        answered.emplace_back(button.objectName);
        co_return button.value;
      }
      answered.emplace_back("dismissed");
      co_return std::nullopt;
    };
    needs.snack = [this](const QString& text) { mainSnacks.push_back(text); };
    service = std::make_shared<live_extension::LiveExtensionWindowService>(std::move(needs));

    livePageSync = std::make_shared<DeviceVideoSyncService>();
    livePageSync->appdir = QCoreApplication::applicationDirPath();
    core::Locator::global().put<DeviceVideoSyncService>(livePageSync, {}, true);
    LivePageServices services;
    services.player = &player;
    services.settingsBox = world.settings.get();
    services.extensions = service;
    world.controller = std::make_unique<AppVideoPreviewLogic>(services);
    ASSERT_TRUE(testsupport::awaitTaskVoid(world.controller->initialise()));
    ASSERT_TRUE(world.controller->initialised());
  }

  void TearDown() override {
    for (auto& page : pages) {
      if (page->state && !page->state->closing()) {
        (void)testsupport::awaitTaskVoid(page->state->closeWindow(true, false));
      }
    }
    world.controller.reset();
    service.reset();
    QCoreApplication::processEvents();
  }

  // The user's new window, answered by a window page that connects.
  WindowPage* openWindow() {
    auto created = std::make_shared<std::optional<bool>>();
    const size_t launches = launcher.started.size();
    service->createExtensionWindow().then([created](bool ok) { *created = ok; });
    WindowPage* page = answerLaunch(launches);
    if (!page || !QTest::qWaitFor([&] { return created->has_value(); }, 10000) || !**created) return nullptr;
    return page;
  }
  // The window process the service starts after `launches` earlier ones: its page.
  WindowPage* answerLaunch(size_t launches) {
    if (!QTest::qWaitFor([&] { return launcher.started.size() == launches + 1; }, 10000)) return nullptr;
    auto& page = pages.emplace_back(std::make_unique<WindowPage>());
    if (!page->connect(launcher.started.back())) return nullptr;
    return page.get();
  }

  LiveExtensionWindowContext* contextOf(int windowId) const {
    for (const auto& context : service->contexts().connected()) {
      if (context->windowId() == windowId) return context.get();
    }
    return nullptr;
  }

  // Window `page` drops the camera on its cell `local`, as its drop sends it.
  bool dropCamera(WindowPage& page, const std::string& deviceId, int local) {
    LivePreviewDragPayload payload{deviceId, deviceId, std::nullopt, false, false};
    const Json data{{"localIndex", local}, {"payload", Json::parse(payload.toJson().toStdString())}};
    const auto reply = testsupport::awaitTask(page.state->sendAction("dropPreview", data), 60s);
    return reply && reply->value("success", false);
  }

  servicetest::FakeLauncher launcher;
  servicetest::FakeLeases leases;
  std::shared_ptr<live_extension::LiveExtensionWindowService> service;
  std::vector<std::unique_ptr<WindowPage>> pages;
  std::vector<QString> mainSnacks;
  std::vector<std::string> answered;
};

TEST_F(WindowStreamsCamsimTest, WithTheMainWindowsCellsTakenTheNextCameraOpensWindowOneAfterCreateAndPlaysAt64) {
  ASSERT_TRUE(listAndConnect("CAM1"));
  // Every main cell shows something already.
  std::vector<int> taken(64);
  for (int position = 0; position < 64; ++position) taken[static_cast<size_t>(position)] = 1000 + position;
  world.controller->state().cells.textureIds.set(taken);
  const int startsBefore = countStarting(cgiOf("CAM1"), kStreamStart);

  auto started = std::make_shared<std::optional<bool>>();
  world.controller->startLivePlay("CAM1").then([started](bool ok) { *started = ok; });
  WindowPage* window = answerLaunch(0);
  ASSERT_TRUE(window);
  EXPECT_EQ(answered, std::vector<std::string>{"create"}) << "one question, answered with 创建";
  ASSERT_TRUE(QTest::qWaitFor([&] { return started->has_value(); }, 60000));
  EXPECT_TRUE(**started);
  EXPECT_EQ(window->state->windowId(), 1);
  EXPECT_EQ(window->state->basePosition.value(), 64);
  EXPECT_TRUE(QTest::qWaitFor([&] { return countStarting(cgiOf("CAM1"), kStreamStart) > startsBefore; }, 10000))
      << "camsim logs the stream's start";
  LiveExtensionWindowContext* context = contextOf(1);
  ASSERT_TRUE(context);
  EXPECT_TRUE(QTest::qWaitFor([&] { return context->textureIds()[0] >= 2; }, 15000)) << "position 64 shows it";
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->state->textureIds.value()[0] >= 2; }, 5000));
  EXPECT_EQ(world.controller->state().cells.textureIds.value(), taken) << "no main cell was touched";
}

TEST_F(WindowStreamsCamsimTest, SelectingADeviceShownOnlyInWindowTwoTurnsItToTheDevicesPageAndBringsItForward) {
  ASSERT_TRUE(listAndConnect("CAM1"));
  WindowPage* first = openWindow();
  ASSERT_TRUE(first);
  WindowPage* second = openWindow();
  ASSERT_TRUE(second);
  ASSERT_EQ(first->state->windowId(), 1);
  ASSERT_EQ(second->state->windowId(), 2);
  // Window 2 shows 2 × 2 cells a page; CAM1 goes to its cell 9, on page 2.
  ASSERT_TRUE(testsupport::awaitTaskVoid(second->state->changeLayout(1)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->state->layoutType.value() == 1; }, 5000));
  const int startsBefore = countStarting(cgiOf("CAM1"), kStreamStart);
  ASSERT_TRUE(dropCamera(*second, "CAM1", 9));
  EXPECT_TRUE(QTest::qWaitFor([&] { return countStarting(cgiOf("CAM1"), kStreamStart) > startsBefore; }, 10000))
      << "camsim logs the stream's start";
  LiveExtensionWindowContext* context = contextOf(2);
  ASSERT_TRUE(context);
  ASSERT_TRUE(QTest::qWaitFor([&] { return context->textureIds()[9] >= 2; }, 15000)) << "the cell shows the stream";
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->state->textureIds.value()[9] >= 2; }, 5000));
  EXPECT_EQ(second->state->currentPage.value(), 0);
  const int raisedBefore = second->window.raised;
  const int focusedBefore = second->window.focused;

  auto entry = world.controller->services().devices->getDModelById("CAM1");
  ASSERT_TRUE(entry);
  core::launch(world.controller->right().onDeviceSelected(entry, 0, false, std::nullopt), "test selection");
  EXPECT_TRUE(QTest::qWaitFor([&] { return second->state->currentPage.value() == 2; }, 10000))
      << "window 2 turns to the page of its cell 9";
  EXPECT_TRUE(QTest::qWaitFor([&] { return second->window.focused > focusedBefore; }, 5000));
  EXPECT_GT(second->window.raised, raisedBefore);
  EXPECT_EQ(context->page, 2);
  EXPECT_EQ(first->state->currentPage.value(), 0);
  EXPECT_EQ(first->window.focused, 0) << "window 1 shows no cell of the device";
  EXPECT_EQ(first->window.raised, 0);
}

TEST_F(WindowStreamsCamsimTest, ClosingAWindowWithCloseStopsItsStreamsOnTheCameraAndEmptiesItsContext) {
  ASSERT_TRUE(listAndConnect("CAM1"));
  ASSERT_TRUE(listAndConnect("CAM2"));
  WindowPage* first = openWindow();
  ASSERT_TRUE(first);
  WindowPage* second = openWindow();
  ASSERT_TRUE(second);
  ASSERT_TRUE(dropCamera(*first, "CAM2", 0));
  ASSERT_TRUE(dropCamera(*second, "CAM1", 3));
  LiveExtensionWindowContext* kept = contextOf(1);
  ASSERT_TRUE(kept);
  std::shared_ptr<LiveExtensionWindowContext> closed;
  for (const auto& context : service->contexts().connected()) {
    if (context->windowId() == 2) closed = context;
  }
  ASSERT_TRUE(closed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed->textureIds()[3] >= 2 && kept->textureIds()[0] >= 2; }, 15000));
  const int cam1Stops = countStarting(cgiOf("CAM1"), kStreamStop);
  const int cam2Stops = countStarting(cgiOf("CAM2"), kStreamStop);

  // The user closes the window and first answers "取消": nothing stops.
  second->confirmWithClose = false;
  ASSERT_TRUE(testsupport::awaitTaskVoid(second->state->closeWindow(true, true)));
  EXPECT_EQ(second->closeQuestions, 1);
  EXPECT_FALSE(second->state->closing());
  EXPECT_TRUE(contextOf(2));

  second->confirmWithClose = true;
  ASSERT_TRUE(testsupport::awaitTaskVoid(second->state->closeWindow(true, true), 20s));
  EXPECT_EQ(second->closeQuestions, 2);
  EXPECT_TRUE(second->processEnded);
  EXPECT_TRUE(QTest::qWaitFor([&] { return countStarting(cgiOf("CAM1"), kStreamStop) > cam1Stops; }, 10000))
      << "camsim logs the stop of the window's stream";
  EXPECT_TRUE(QTest::qWaitFor([&] { return contextOf(2) == nullptr; }, 10000));
  EXPECT_TRUE(std::all_of(closed->textureIds().begin(), closed->textureIds().end(), [](int id) { return id == -1; }))
      << "the closed window's context is empty";
  EXPECT_FALSE(service->contexts().hasStreamOwner("CAM1"));
  // Window 1 plays on.
  QTest::qWait(500);
  EXPECT_EQ(countStarting(cgiOf("CAM2"), kStreamStop), cam2Stops);
  EXPECT_GE(kept->textureIds()[0], 2);
  EXPECT_TRUE(service->contexts().hasStreamOwner("CAM2"));
}

}  // namespace
}  // namespace pages::live_logic_test

namespace pages::live_logic_test {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The windows' cameras on the real device provider, whose links camsim stalls.
class WindowLinkFaultCamsimTest : public WindowStreamsCamsimTest {
 protected:
  static void SetUpTestSuite() { startWorld({"EXLW1", "EXLW2"}); }

  void SetUp() override {
    LiveCamsimSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    links_.prepare(*camsim_, world, {"EXLW"});
    startServiceAndPage();
    if (HasFatalFailure()) return;
    core::Locator::global().putRef<AppVideoPreviewLogic>(*world.controller);
    links_.startProvider();
  }

  void TearDown() override {
    if (!IsSkipped()) links_.resumeAll({"EXLW1", "EXLW2"});
    WindowStreamsCamsimTest::TearDown();
    if (!IsSkipped()) links_.finish();
  }

  // The camera plays in cell `local` of a new window: its context and the texture.
  std::pair<LiveExtensionWindowContext*, int> playInNewWindow(WindowPage*& window, const std::string& id, int local) {
    window = openWindow();
    if (!window || !dropCamera(*window, id, local)) return {nullptr, -1};
    LiveExtensionWindowContext* context = contextOf(window->state->windowId());
    if (!context || !QTest::qWaitFor([&] { return context->textureIds()[size_t(local)] >= 2; }, 15000)) return {nullptr, -1};
    const int texture = context->textureIds()[size_t(local)];
    if (!QTest::qWaitFor([&] { return window->state->textureIds.value()[size_t(local)] == texture; }, 5000))
      return {nullptr, -1};
    return {context, texture};
  }
  bool showsReconnecting(const WindowPage& window, int local) const {
    return window.state->waitingReasons.value().contains(local) && window.state->reconnectingCells.value().contains(local);
  }
  // The cell plays a new stream within 20 s of `back`; the seconds are recorded.
  void expectBack(const std::string& figure, SteadyClock::time_point back, const LiveExtensionWindowContext& context,
                  int local, int broken) {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return context.textureIds()[size_t(local)] > 1 && context.textureIds()[size_t(local)] != broken; }, 20000))
        << "the window's cell plays again without a click";
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - back).count();
    RecordProperty(figure + "_seconds_to_picture", std::to_string(seconds));
    std::cout << figure << ": picture " << seconds << " s after the device's return\n";
    EXPECT_LT(seconds, 20.0);
  }
  int attempts(const std::string& id) const { return world.controller->reconnect().reconnectBackOff().attempts(id); }
  // The session requests camsim saw for the device.
  static int sessionRequests(const std::string& device) {
    const auto log = camsim_->readLog();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const nlohmann::json& entry) {
      return entry.value("event", "") == "session_request" && entry.value("device", "") == device;
    }));
  }

  LiveLinkFaultLinks links_;
};

TEST_F(WindowLinkFaultCamsimTest, AStalledCameraReconnectsInItsWindowsCellAndPlaysThereAgainOnceItsLinkGoesOn) {
  const testsupport::ShortenedDurations apart(
      nlohmann::json{{"liveReconnectFirstWaitMs", 5000}, {"liveReconnectLongestWaitMs", 5000}});
  ASSERT_TRUE(links_.listAndConnect("EXLW1"));
  WindowPage* window = nullptr;
  const auto [context, playing] = playInNewWindow(window, "EXLW1", 2);
  ASSERT_TRUE(context);

  ASSERT_TRUE(links_.fault({{"cmd", "stall_link"}, {"device", "EXLW1"}, {"state", "stall"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return context->textureIds()[2] == -playing; }, 16000))
      << "the broken cell keeps its place";
  ASSERT_TRUE(QTest::qWaitFor([&] { return showsReconnecting(*window, 2); }, 5000))
      << "the window's cell shows that it reconnects";
  const auto& reasons = window->state->waitingReasons.value();
  EXPECT_EQ(reasons.contains(2) ? reasons.at(2) : QString(), "connecting");
  EXPECT_EQ(window->state->cellTitles[2].toStdString(), world.controller->services().devices->getDModelById("EXLW1")->getName(0))
      << "with its device's name";
  // Between attempts (5 s apart here) the cell's retry starts the next one at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return world.controller->reconnect().isReconnectAttemptScheduled("EXLW1"); }, 30000));
  const int before = attempts("EXLW1");
  window->state->retryReconnect(2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return attempts("EXLW1") > before; }, 2000)) << "the retry tries again at once";
  EXPECT_FALSE(world.controller->reconnect().isReconnectAttemptScheduled("EXLW1"));

  ASSERT_TRUE(links_.fault({{"cmd", "stall_link"}, {"device", "EXLW1"}, {"state", "resume"}}));
  const auto back = SteadyClock::now();
  ASSERT_NO_FATAL_FAILURE(expectBack("window_camera_stall", back, *context, 2, playing));
  const int shown = context->textureIds()[2];
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->state->textureIds.value()[2] == shown; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !showsReconnecting(*window, 2); }, 5000));
  const auto recovery = world.controller->reconnect().lastRecovery("EXLW1");
  ASSERT_TRUE(recovery) << "it came back through its reconnect";
  std::cout << "window_camera_stall: " << recovery->made << " attempts, the longest " << recovery->longest.count()
            << " ms\n";
  EXPECT_LT(recovery->longest, std::chrono::seconds(30)) << "no attempt waits for the device";
}

TEST_F(WindowLinkFaultCamsimTest, ACameraThatRebootsComesBackInItsWindowsCell) {
  ASSERT_TRUE(links_.listAndConnect("EXLW2"));
  WindowPage* window = nullptr;
  const auto [context, playing] = playInNewWindow(window, "EXLW2", 5);
  ASSERT_TRUE(context);
  ASSERT_TRUE(links_.fault({{"cmd", "drop_link"}, {"device", "EXLW2"}, {"ms", 6000}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return context->textureIds()[5] == -playing; }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return showsReconnecting(*window, 5); }, 5000))
      << "the window's cell shows that it reconnects";
  ASSERT_TRUE(links_.waitBack("EXLW2"));
  const auto back = SteadyClock::now();
  ASSERT_NO_FATAL_FAILURE(expectBack("window_camera_reboot", back, *context, 5, playing));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !showsReconnecting(*window, 5); }, 5000));
}

TEST_F(WindowLinkFaultCamsimTest, AWindowClosedWhileItsCellReconnectsStartsNoSessionAfterTheClose) {
  ASSERT_TRUE(links_.listAndConnect("EXLW2"));
  WindowPage* window = nullptr;
  const auto [context, playing] = playInNewWindow(window, "EXLW2", 0);
  ASSERT_TRUE(context);
  ASSERT_TRUE(links_.fault({{"cmd", "stall_link"}, {"device", "EXLW2"}, {"state", "stall"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return showsReconnecting(*window, 0); }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return attempts("EXLW2") >= 1; }, 10000));

  ASSERT_TRUE(testsupport::awaitTaskVoid(window->state->closeWindow(true, true), std::chrono::seconds(20)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return contextOf(1) == nullptr; }, 10000));
  EXPECT_FALSE(world.controller->reconnect().isReconnectPending("EXLW2"));
  EXPECT_FALSE(world.controller->reconnect().isReconnectAttemptScheduled("EXLW2"));
  // camsim logs a held session request once the stall lets it through, if its client
  // still waits (at most the 4 s connect time): once a request made before the close
  // can wait no more, the link answers again, and nothing asks the camera for a
  // session, neither the attempt that was under way at the close nor a later one.
  QTest::qWait(5000);
  const int sessions = sessionRequests("EXLW2");
  ASSERT_TRUE(links_.fault({{"cmd", "stall_link"}, {"device", "EXLW2"}, {"state", "resume"}}));
  QTest::qWait(8000);
  EXPECT_EQ(sessionRequests("EXLW2"), sessions) << "no retry after the close";
  EXPECT_FALSE(world.controller->reconnect().isReconnectPending("EXLW2"));
  EXPECT_TRUE(world.controller->state().liveReconnectingSlots.value().empty());
}

}  // namespace
}  // namespace pages::live_logic_test
