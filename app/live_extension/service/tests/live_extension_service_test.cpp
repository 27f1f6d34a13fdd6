/*
 * Runs the window service against a fake launcher, a hand-driven clock and window ends that
 * connect over a real loopback socket. A window is created by launching a process, which receives
 * its token in the environment, says hello with it and gets an initialize message; commands,
 * replies and state pushes then use the same connection. Time limits pass only when a test
 * advances the clock, while socket traffic needs the event loop, so many tests pair a clock step
 * with a short real wait. A place becomes free again once the window's connection and process have
 * both ended, and tests that reopen windows follow that order.
 */
#include <QTcpSocket>

#include "service_fixture.h"

using namespace servicetest;
using live_extension::LiveExtensionWindowService;

namespace {

TEST_F(ServiceFixture, ThreeWindowsTakeTheRangesAndAClosedOnesPlaceIsReused) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(openWindow()) << i;
  // The base position is 64 times the window id, so three windows cover 64 to 255, and the
  // positions below 64 belong to none of them.
  EXPECT_EQ(summaries(), (std::vector<std::pair<int, int>>{{1, 64}, {2, 128}, {3, 192}}));
  // The token travels in the environment only; no appearance without one to send.
  for (const auto& started : launcher.started) {
    EXPECT_EQ(started.start.arguments.size(), 3);
    // Command lines can be read by other processes of the same user, so the token must not show up
    // among the arguments.
    EXPECT_EQ(started.start.arguments.filter("--live-extension-token").size(), 0);
    EXPECT_EQ(started.start.arguments.filter("--live-extension-appearance").size(), 0);
    EXPECT_EQ(started.start.environment.at("CORVANE_LIVE_EXTENSION_TOKEN").size(), 48);
  }
  EXPECT_FALSE(service->canCreateExtensionWindow());
  // The outer optional tells whether the task finished in time, the inner value what it answered.
  // A fourth window is turned down with false, without a launch or a notice.
  const auto fourth = testsupport::awaitTask(service->createExtensionWindow());
  ASSERT_TRUE(fourth);
  EXPECT_FALSE(*fourth);
  EXPECT_EQ(launcher.started.size(), 3u);
  EXPECT_TRUE(snacks.empty());

  // The window closes itself (its "close", then its process ends).
  for (const auto& [closing, expected] : std::vector<std::pair<size_t, std::pair<int, int>>>{{0, {1, 64}}, {1, {2, 128}}}) {
    const auto reply = windows[closing]->command("close");
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["closeWindow"], true);
    (void)testsupport::awaitTaskVoid(windows[closing]->bridge.closeChildBridge());
    // The connection was closed above and now the process ends. Only then may the place be given
    // out again, which the wait below checks.
    launcher.started[closing].process->exitLater(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->canCreateExtensionWindow(); }, 5000));
    const auto reopened = openWindow();
    ASSERT_TRUE(reopened);
    // The first message a window gets is its initialize, so its id and base show which place the
    // new window received: the one just freed, not a new number.
    const Json& init = windows[*reopened]->messages.front();
    EXPECT_EQ(std::make_pair(init["windowId"].get<int>(), init["basePosition"].get<int>()), expected);
    launcher.started[closing] = launcher.started.back();
  }
}

TEST_F(ServiceFixture, InitializeCarriesTheSnapshotPipeAndFirstScene) {
  const auto index = openWindow();
  ASSERT_TRUE(index);
  const Json init = windows[*index]->messages.front();
  // The whole message is compared, so an extra key fails the test just like a missing one. Scene
  // texture 100 is the first lease handed out here; later scenes count on from it.
  EXPECT_EQ(init, (Json{{"type", "initialize"}, {"windowId", 1}, {"basePosition", 64}, {"capacity", 64},
                        {"freeSlots", 64}, {"layoutType", 11}, {"page", 0}, {"sceneTextureId", 100},
                        {"pipeName", "preview.renderpipe.42"}}));
  ASSERT_EQ(leases.acquired.size(), 1u);
  EXPECT_EQ(leases.acquired[0].first, pages::PageSceneConsumerType::extensionWindowView);
  EXPECT_EQ(leases.acquired[0].second.basePosition, 64);
}

TEST_F(ServiceFixture, AWindowThatNeverSaysHelloIsKilledAt20SecondsAndItsPlaceFreed) {
  auto created = std::make_shared<std::optional<bool>>();
  // The task is not awaited, because no window end connects and the answer can come only after the
  // clock has moved.
  service->createExtensionWindow().then([created](bool ok) { *created = ok; });
  ASSERT_EQ(launcher.started.size(), 1u);
  // A launch takes its place from the start, before any hello. Otherwise two quick requests could
  // be given the same range.
  EXPECT_FALSE(service->canCreateExtensionWindow());
  // One millisecond before the 20 s limit the launch must still be waiting; the next step reaches
  // it exactly.
  clock.advance(std::chrono::milliseconds(19999));
  QCoreApplication::processEvents();
  EXPECT_FALSE(created->has_value());
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return created->has_value(); }, 5000));
  EXPECT_FALSE(**created);
  EXPECT_TRUE(launcher.started[0].process->killed);
  EXPECT_TRUE(service->canCreateExtensionWindow());
  ASSERT_TRUE(openWindow());
  // The new window gets id 1 and base 64 again, so the failed launch did not use up a number.
  EXPECT_EQ(summaries(), (std::vector<std::pair<int, int>>{{1, 64}}));
}

TEST_F(ServiceFixture, BadHellosCloseTheirSocketAndATokenAdmitsOnce) {
  auto created = std::make_shared<std::optional<bool>>();
  service->createExtensionWindow().then([created](bool ok) { *created = ok; });
  ASSERT_EQ(launcher.started.size(), 1u);
  const std::string token = launcher.started[0].start.environment.at("CORVANE_LIVE_EXTENSION_TOKEN").toStdString();
  std::string wrong = token;
  // Changing the first character to a different one gives a token of the same length that is sure
  // to be wrong, whatever the real one begins with.
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  // Each row breaks one rule and keeps the others: the third has the right token with another
  // window's id, the fourth has both right but the wrong type. The overlong row has no line end,
  // so it must be cut off by its length.
  const std::vector<std::pair<const char*, QByteArray>> hellos = {
      {"wrong token", QByteArray::fromStdString(Json{{"type", "hello"}, {"token", wrong}, {"windowId", 1}}.dump() + "\n")},
      {"no token", QByteArray::fromStdString(Json{{"type", "hello"}, {"windowId", 1}}.dump() + "\n")},
      {"other window", QByteArray::fromStdString(Json{{"type", "hello"}, {"token", token}, {"windowId", 2}}.dump() + "\n")},
      {"not a hello", QByteArray::fromStdString(Json{{"type", "command"}, {"token", token}, {"windowId", 1}}.dump() + "\n")},
      {"overlong line", QByteArray(4096, ' ')},
      {"silence", QByteArray()},
  };
  for (const auto& [name, hello] : hellos) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(service->serverPort()));
    ASSERT_TRUE(socket.waitForConnected(5000)) << name;
    if (hello.isEmpty()) {
      // The service has to accept the socket before the clock moves, because the wait for the
      // hello starts only then. Without this pause the time could pass before the limit was
      // running.
      QTest::qWait(50);
      clock.advance(LiveExtensionWindowService::kHelloWait);
    } else {
      socket.write(hello);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000)) << name;
    EXPECT_FALSE(socket.canReadLine()) << name;
    // A stranger's bad hello costs only its own connection. If it also failed the launch, any
    // local process could keep windows from opening.
    EXPECT_FALSE(created->has_value()) << name << ": the launch still waits";
  }
  // The reference points into the vector, so it must not be used after the next emplace_back,
  // which may move the elements.
  auto& end = windows.emplace_back(std::make_unique<WindowEnd>());
  ASSERT_TRUE(end->connect(launcher.started[0]));
  ASSERT_TRUE(QTest::qWaitFor([&] { return created->has_value() && end->initialized(); }, 5000));
  EXPECT_TRUE(**created);
  // The same hello again is refused: the launch is no longer pending.
  auto& again = windows.emplace_back(std::make_unique<WindowEnd>());
  // The connection itself succeeds, since the port is still open for the admitted window. The
  // refusal shows afterwards, as a disconnect without an initialize.
  ASSERT_TRUE(again->connect(launcher.started[0]));
  EXPECT_TRUE(QTest::qWaitFor([&] { return again->disconnected; }, 5000));
  EXPECT_FALSE(again->initialized());
  EXPECT_EQ(summaries().size(), 1u);
}

TEST_F(ServiceFixture, CommandsAnswerAsTheWindowExpects) {
  const auto index = openWindow();
  ASSERT_TRUE(index);
  // This refers to the window end itself and not to its place in the vector, so it stays valid
  // when more windows are added.
  WindowEnd& end = *windows[*index];
  struct Case {
    const char* name;
    const char* command;
    Json arguments;
    Json expected;  // fields of the reply that must match
  };
  // The rows run in order on one window, and each starts from the state the last accepted one
  // left. With four cells to a page, 64 cells make pages 0 to 15, so page 16 is refused and page 3
  // accepted. Asking for layout 1 and page 3 again keeps scene 102 and takes no new one.
  const std::vector<Case> cases = {
      {"status", "status", Json::object(), {{"success", true}}},
      {"layout 2x2 without page", "layout", {{"layoutType", 1}}, {{"success", true}, {"sceneTextureId", 101}, {"pipeName", "preview.renderpipe.42"}}},
      {"layout as text", "layout", {{"layoutType", "3"}}, {{"success", false}, {"error", "invalid scene arguments"}}},
      {"layout beyond the table", "layout", {{"layoutType", 12}}, {{"success", false}, {"sceneTextureId", -1}}},
      {"page beyond the layout", "page", {{"page", 16}}, {{"success", false}, {"sceneTextureId", -1}}},
      {"page of the layout", "page", {{"page", 3}}, {{"success", true}, {"sceneTextureId", 102}}},
      {"page fractional", "page", {{"page", 1.5}}, {{"success", false}, {"error", "invalid scene arguments"}}},
      {"same page again", "layout", {{"layoutType", 1}, {"page", 3}}, {{"success", true}, {"sceneTextureId", 102}}},
      {"action", "action", {{"action", "snapshot"}}, {{"success", false}, {"error", "action handler unavailable"}}},
      {"unknown", "zoom", Json::object(), {{"success", false}, {"error", "unsupported command: zoom"}}},
  };
  for (const auto& c : cases) {
    const auto reply = end.command(c.command, c.arguments);
    ASSERT_TRUE(reply) << c.name;
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ((*reply)[key], value) << c.name << " " << key;
  }
  const auto status = end.command("status");
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["snapshot"]["layoutType"], 1);
  EXPECT_EQ((*status)["snapshot"]["page"], 3);
  // The new scene was held before the old one went; the refused ones changed nothing.
  EXPECT_EQ(leases.released, (std::vector<int64_t>{100, 101}));

  const auto sub = end.command("openSubWindow");
  ASSERT_TRUE(sub);
  EXPECT_EQ((*sub)["success"], true);
  const auto& subStart = launcher.started.back().start;
  EXPECT_EQ(subStart.arguments.front(), "--sub-window");
  EXPECT_EQ(leases.acquired.back().first, pages::PageSceneConsumerType::subRenderWindow);
  // The sub window takes over the page the window shows at that moment, here page 3 from the table
  // above, and not the first page.
  EXPECT_EQ(leases.acquired.back().second.page, 3);

  const auto close = end.command("close");
  ASSERT_TRUE(close);
  // The request id is copied from the reply because the test does not choose it. All other fields
  // are fixed, so this also proves that the reply to a close carries no snapshot.
  EXPECT_EQ(*close, (Json{{"type", "result"}, {"requestId", (*close)["requestId"]}, {"success", true}, {"closeWindow", true}}));
  // Layout 0 is sent only to be turned down: after the close, commands that change the window are
  // refused, while status is still answered.
  const auto late = end.command("layout", {{"layoutType", 0}});
  ASSERT_TRUE(late);
  EXPECT_EQ((*late)["error"], "window is closing");
  const auto stillStatus = end.command("status");
  ASSERT_TRUE(stillStatus);
  EXPECT_EQ((*stillStatus)["success"], true);
  EXPECT_TRUE(launcher.started.back().process->terminated) << "the sub window ends with its window";
  EXPECT_TRUE(summaries().empty());
}

TEST_F(ServiceFixture, ActionsReachThePageAndEverySnapshotCarriesThePagesKeys) {
  struct Call {
    int windowId;
    std::string action;
    Json data;
  };
  std::vector<Call> calls;
  // Both handlers share this value: the action writes it and the snapshot reads it. A snapshot
  // with the new value therefore proves that it was built after the action had run.
  int selected = -1;
  pages::LiveExtensionMainHandlers handlers;
  handlers.buildSnapshot = [&selected](pages::LiveExtensionWindowContext&) {
    return Json{{"selected", selected}, {"freeSlots", 5}};
  };
  handlers.executeAction = [&calls, &selected](pages::LiveExtensionWindowContext& context, std::string action,
                                               Json data) -> QCoro::Task<Json> {
    calls.push_back({context.windowId(), action, data});
    if (action == "fail") throw std::runtime_error("no such cell");
    if (action == "bare") co_return Json::array();
    // The fallback of -2 differs from the initial -1, so a call that came without a textureId can
    // be told apart from no call at all.
    selected = data.value("textureId", -2);
    co_return Json{{"success", true}, {"textureId", selected}};
  };
  // The handlers have to be in place before the window opens, because the initialize message
  // already carries the page's keys.
  service->configureMain(handlers);
  const auto index = openWindow();
  ASSERT_TRUE(index);
  WindowEnd& end = *windows[*index];
  const Json& init = end.messages.front();
  EXPECT_EQ(init["selected"], -1);
  EXPECT_EQ(init["freeSlots"], 5) << "the page's key replaces the service's";
  EXPECT_EQ(init["windowId"], 1);

  struct Case {
    const char* name;
    Json arguments;
    Json expected;  // the reply without its requestId and type
    std::optional<Json> dataSeen;  // what the handler got; none: not called
  };
  // An action does not touch the scene, so layout 11, page 0 and texture 100 stay as they were at
  // the start. Only the page's selection changes.
  const auto snapshotAfter = [](int selection) {
    return Json{{"windowId", 1}, {"basePosition", 64}, {"capacity", 64}, {"freeSlots", 5},
                {"layoutType", 11}, {"page", 0}, {"sceneTextureId", 100}, {"selected", selection}};
  };
  // Data that is not an object, here a list holding 7, reaches the handler as an empty object.
  // Without a usable action name the handler is not called. When it throws, its message becomes
  // the error and the reply has no snapshot.
  const std::vector<Case> cases = {
      {"select", {{"action", "select"}, {"data", {{"textureId", 7}}}},
       {{"success", true}, {"textureId", 7}, {"snapshot", snapshotAfter(7)}}, Json{{"textureId", 7}}},
      {"data not an object", {{"action", "select"}, {"data", {7}}},
       {{"success", true}, {"textureId", -2}, {"snapshot", snapshotAfter(-2)}},
       Json::object()},
      {"no name", {{"data", {{"textureId", 7}}}}, {{"success", false}, {"error", "action handler unavailable"}}, std::nullopt},
      {"name not text", {{"action", 3}}, {{"success", false}, {"error", "action handler unavailable"}}, std::nullopt},
      {"empty name", {{"action", ""}}, {{"success", false}, {"error", "action handler unavailable"}}, std::nullopt},
      {"handler throws", {{"action", "fail"}}, {{"success", false}, {"error", "no such cell"}}, Json::object()},
  };
  for (const auto& c : cases) {
    const size_t before = calls.size();
    auto reply = end.command("action", c.arguments);
    ASSERT_TRUE(reply) << c.name;
    // The request id differs from one command to the next, so it is taken out before the whole
    // reply is compared.
    reply->erase("requestId");
    reply->erase("type");
    EXPECT_EQ(*reply, c.expected) << c.name;
    ASSERT_EQ(calls.size(), before + (c.dataSeen ? 1 : 0)) << c.name;
    if (c.dataSeen) {
      EXPECT_EQ(calls.back().windowId, 1) << c.name;
      // The name is read from the arguments only when the handler was called. In the rows without
      // a call it may be absent or not a text.
      EXPECT_EQ(calls.back().action, c.arguments["action"].get<std::string>()) << c.name;
      EXPECT_EQ(calls.back().data, *c.dataSeen) << c.name;
    }
  }
  // A reply that is not an object still answers the window, as a failure.
  const auto bare = end.command("action", {{"action", "bare"}});
  ASSERT_TRUE(bare);
  EXPECT_EQ((*bare)["success"], false);
  EXPECT_TRUE((*bare)["snapshot"].is_object());

  // State pushes and status replies carry the page's keys too.
  service->scheduleStateSync();
  // The push goes out only after the sync delay, so the clock has to be moved by that much before
  // the message can arrive.
  clock.advance(LiveExtensionWindowService::kStateSyncDelay);
  ASSERT_TRUE(QTest::qWaitFor([&] { return end.countOf("state") == 1; }, 5000));
  // The selection is still -2 from the row whose data was not an object. The later actions
  // \"fail\" and \"bare\" leave the handler before it assigns a new value.
  EXPECT_EQ(end.messages.back()["selected"], -2);
  const auto status = end.command("status");
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["snapshot"]["freeSlots"], 5);
}

TEST_F(ServiceFixture, MemoryBelowOneGibibyteAsksAndTheAnswerCounts) {
  // Exactly 1 GiB free is still enough: 1073741824 bytes ask nothing, and the question first comes
  // one byte below that.
  memory = services::WindowsMemoryStatus{8LL << 30, 1073741824, 80};
  ASSERT_TRUE(openWindow());
  EXPECT_TRUE(questions.empty());

  memory->availablePhysicalBytes = 1073741823;
  answer = 0;
  const auto declined = testsupport::awaitTask(service->createExtensionWindow());
  ASSERT_TRUE(declined);
  EXPECT_FALSE(*declined);
  ASSERT_EQ(questions.size(), 1u);
  // The amount is rounded down: 1073741823 bytes are just under 1024 MB and are shown as 1023.
  // Rounding up would name a figure that does not look too low.
  EXPECT_TRUE(questions[0].message.contains("1023 MB")) << questions[0].message.toStdString();
  EXPECT_EQ(launcher.started.size(), 1u);

  memory.reset();  // unreadable: no question
  answer = 1;
  ASSERT_TRUE(openWindow());
  EXPECT_EQ(questions.size(), 1u);
}

TEST_F(ServiceFixture, ADeclinedCreationIsRememberedForFiveSeconds) {
  answer = 0;
  EXPECT_EQ(testsupport::awaitTask(service->confirmCreateExtensionWindow()), false);
  clock.advance(std::chrono::milliseconds(4999));
  // The answer is switched to yes before the second try. A false at 4999 ms therefore comes from
  // the remembered refusal, which the unchanged question count confirms.
  answer = 1;
  EXPECT_EQ(testsupport::awaitTask(service->confirmCreateExtensionWindow()), false);
  EXPECT_EQ(questions.size(), 1u);
  // At exactly 5000 ms the refusal has run out, so the user is asked again and the new answer
  // counts.
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(testsupport::awaitTask(service->confirmCreateExtensionWindow()), true);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[1].buttons.size(), 2u);
}

TEST_F(ServiceFixture, TenSyncsInABurstSendOneStateAfterTheLast) {
  const auto index = openWindow();
  ASSERT_TRUE(index);
  WindowEnd& end = *windows[*index];
  for (int i = 0; i < 10; ++i) {
    service->scheduleStateSync();
    clock.advance(std::chrono::milliseconds(5));
  }
  // The last of the ten calls came at 45 ms and the loop ends at 50 ms, 5 ms after it. Adding 74
  // gives 79, and the next millisecond completes the 80 ms delay.
  clock.advance(std::chrono::milliseconds(74));  // 79 ms after the last
  QTest::qWait(50);
  EXPECT_EQ(end.countOf("state"), 0);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return end.countOf("state") == 1; }, 5000));
  // The second wait is there to catch a late extra message: ten calls must end in one push, not in
  // one now and more to follow.
  QTest::qWait(50);
  EXPECT_EQ(end.countOf("state"), 1);
}

TEST_F(ServiceFixture, AClosingWindowLeavesTheSummariesFirstAndGetsNoMoreEvents) {
  const auto index = openWindow();
  ASSERT_TRUE(index);
  WindowEnd& end = *windows[*index];
  auto gate = std::make_shared<platform::SharedReply<bool>>();
  std::vector<std::vector<std::pair<int, int>>> seenByHandler;
  service->addWindowClosingHandler([this, gate, &seenByHandler](live_extension::LiveExtensionWindowSceneSource) -> QCoro::Task<void> {
    // The list is copied when the handler is called, so it shows what others could see at that
    // moment. The handler then stays blocked, which keeps the window in its closing state for the
    // checks below.
    seenByHandler.push_back(summaries());
    auto waiting = platform::SharedReply<bool>::wait(gate);
    co_await waiting;
  });
  ASSERT_TRUE(end.command("close"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !seenByHandler.empty(); }, 5000));
  EXPECT_TRUE(seenByHandler[0].empty()) << "the toolbar drops the window before its streams stop";
  EXPECT_FALSE(service->getWindowSceneSource(1).has_value());
  service->scheduleStateSync();
  service->focusExtensionWindow(1);
  // The window is already on its way out, so asking it to close again answers false and sends it
  // nothing.
  EXPECT_EQ(testsupport::awaitTask(service->requestCloseExtensionWindow(1)), false);
  // 100 ms is more than the 80 ms sync delay, so a state push that was still planned would have
  // gone out by now.
  clock.advance(std::chrono::milliseconds(100));
  QTest::qWait(50);
  EXPECT_EQ(end.countOf("state") + end.countOf("focus") + end.countOf("requestClose"), 0);
  // The handler is let go at the end so that the close it holds up can finish.
  gate->set(true);
}

// The windows' loopback port listens only while a window launches or is connected: once
// the last window's process ended, a local process that connects there is refused.
TEST_F(ServiceFixture, TheAdmissionPortClosesWhenTheLastWindowEnds) {
  const auto index = openWindow();
  ASSERT_TRUE(index);
  // The number has to be kept now, because serverPort answers 0 once the port is closed.
  const auto port = quint16(service->serverPort());
  ASSERT_NE(port, 0);
  ASSERT_TRUE(windows[*index]->command("close"));
  (void)testsupport::awaitTaskVoid(windows[*index]->bridge.closeChildBridge());
  launcher.started[0].process->exitLater(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return service->serverPort() == 0; }, 5000)) << "the port outlived the window";
  QTcpSocket late;
  late.connectToHost(QHostAddress::LocalHost, port);
  EXPECT_FALSE(late.waitForConnected(2000)) << "the ended window's port still listens";

  ASSERT_TRUE(openWindow()) << "the next window is admitted on a port of its own";
  EXPECT_NE(service->serverPort(), 0);
}

TEST_F(ServiceFixture, ClosingAllKillsAWindowThatIgnoresShutdownAfterSixSeconds) {
  const auto first = openWindow();
  const auto second = openWindow();
  ASSERT_TRUE(first && second);
  windows[*first]->closeOnShutdown = false;   // ignores it
  // This window ignores both the shutdown message and the request to terminate, so only a kill can
  // end it.
  launcher.started[0].process->exitsOnTerminate = false;
  auto done = std::make_shared<bool>(false);
  service->closeAllExtensionWindows().then([done] { *done = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return windows[*first]->shutdown && windows[*second]->shutdown; }, 5000));
  launcher.started[1].process->exitLater(0);  // the other one ends as asked
  QTest::qWait(20);
  // The clock stops 10 ms short of the six seconds. The stubborn window must still be alive, and
  // the whole task must wait for it although the other window has already ended.
  clock.advance(std::chrono::milliseconds(5990));
  QTest::qWait(20);
  EXPECT_FALSE(launcher.started[0].process->killed);
  EXPECT_FALSE(*done);
  ASSERT_TRUE(testsupport::waitFollowingRealTime(clock, [&] { return *done; }, 5000));
  EXPECT_TRUE(launcher.started[0].process->killed);
  // The kill is meant only for the window that did not react; the one that ended in time must not
  // be hit by it.
  EXPECT_FALSE(launcher.started[1].process->killed);
  EXPECT_TRUE(summaries().empty());
  EXPECT_EQ(service->serverPort(), 0);
  // After closing all windows the service is not shut for good: the places and the port are free,
  // and a new window may be created.
  EXPECT_TRUE(service->canCreateExtensionWindow());
}

}  // namespace
