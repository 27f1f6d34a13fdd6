// Routing a live view that does not fit the main window to an extension window: the
// refusals, the window choice, creation behind both questions, the serial order, the
// start's time limit and the failure notice. The page's start is a fake that reserves
// cells on the window's real context.
#include <QTcpSocket>

#include "service_fixture.h"
#include "translations/tr.h"

using namespace servicetest;
using live_extension::LiveExtensionWindowService;
using pages::LiveExtensionPreviewRequest;
using pages::LiveExtensionPreviewResult;

namespace {

// The fake start runs on the window context handed in by the service, so the tests check real cell
// numbers and owners. Each start is logged in calls, the failing ones too; a request refused
// before its start leaves no entry.
struct RoutingFixture : ServiceFixture {
  struct Call {
    int windowId = 0;
    std::string deviceId;
    std::vector<int> reserved;
  };
  std::vector<Call> calls;
  // What the fake start answers: success, or the failure's text.
  std::function<std::optional<std::string>(const LiveExtensionPreviewRequest&)> outcome =
      [](const LiveExtensionPreviewRequest&) { return std::nullopt; };
  // One reply can serve several starts: once it is set, a start that comes to it later passes
  // straight through. The serial order test relies on this for its second request.
  std::shared_ptr<platform::SharedReply<bool>> hold;  // set: the start waits for it

  void SetUp() override {
    ServiceFixture::SetUp();
    // The base set-up has to run first, because the handlers are registered on the service it
    // leaves behind. A test that wants other handlers calls configureMain again.
    service->configureMain(handlers());
  }

  pages::LiveExtensionMainHandlers handlers() {
    pages::LiveExtensionMainHandlers main;
    main.startPreview = [this](pages::LiveExtensionWindowContext& context,
                               LiveExtensionPreviewRequest request) -> QCoro::Task<LiveExtensionPreviewResult> {
      // The cell count comes from the service's own rule, so the fake reserves what the routing
      // reckoned with when it chose the window.
      const int need = LiveExtensionWindowService::requiredCells(request);
      auto reserved = context.reservePositions(need, request.blockedGlobalPositions);
      // The call is logged before the wait on hold, which lets a test see that a start is under
      // way while its answer is still out.
      calls.push_back({context.windowId(), request.deviceId, reserved});
      if (hold) {
        auto waiting = platform::SharedReply<bool>::wait(hold);
        co_await waiting;
      }
      // The outcome is asked only after the wait, and any text counts as a failure, whatever it
      // says. Only nullopt means success.
      const auto failure = outcome(request);
      if (failure) {
        // A failed start must hand its cells back itself. Without this the window would count them
        // as taken, and the free-slot check after the failures would not find 64.
        context.releaseReservedPositions(reserved);
        co_return LiveExtensionPreviewResult{false, context.availablePositionCount(), *failure};
      }
      // Success turns the reservation into owned cells. A two-cell camera attaches its first cell
      // with index 0 and its second with index 1, both under the same device id.
      for (size_t i = 0; i < reserved.size(); ++i) context.attachStreamOwner(reserved[i], request.deviceId, int(i), false);
      co_return LiveExtensionPreviewResult{true, context.availablePositionCount(), std::nullopt};
    };
    return main;
  }

  static LiveExtensionPreviewRequest camera(const std::string& id, int cells = 1, bool automatic = false) {
    LiveExtensionPreviewRequest request;
    request.deviceId = id;
    request.normalRequiredSlots = cells;
    request.automaticReconnect = automatic;
    return request;
  }

  // Starts the request; the answer lands in the returned slot.
  std::shared_ptr<std::optional<bool>> route(LiveExtensionPreviewRequest request) {
    // The slot is shared with the callback, so an answer that comes after the test has moved on
    // still has somewhere to land. Empty means unanswered, which is different from an answer of
    // false.
    auto answer = std::make_shared<std::optional<bool>>();
    service->routePreview(std::move(request)).then([answer](bool routed) { *answer = routed; });
    return answer;
  }

  // Answers the next launch with a window end that connects.
  bool answerLaunch(size_t launchesBefore) {
    // The wait asks for exactly one launch more than before. The caller therefore has to read the
    // count before it does whatever triggers the launch.
    if (!QTest::qWaitFor([&] { return launcher.started.size() == launchesBefore + 1; }, 5000)) return false;
    auto& end = windows.emplace_back(std::make_unique<WindowEnd>());
    return end->connect(launcher.started.back()) && QTest::qWaitFor([&] { return end->initialized(); }, 5000);
  }

  // This waits for an answer of either kind; the test still has to check which one came. Reading
  // the inner value is valid only after this returned true.
  bool settled(const std::shared_ptr<std::optional<bool>>& answer) {
    return QTest::qWaitFor([&] { return answer->has_value(); }, 5000);
  }
};

// The rows share one window and build on each other: the 64-cell row fills it, and the last row
// needs it full. Reordering them changes the expected results.
TEST_F(RoutingFixture, RequestsThatCannotBeRoutedAnswerFalseWithTheirNotice) {
  ASSERT_TRUE(openWindow());
  LiveExtensionPreviewRequest emptyMask = camera("nvr");
  emptyMask.nvrChannelMask = 0;
  LiveExtensionPreviewRequest negativeMask = camera("nvr");
  // Bit 63 is the sign bit when the mask is read as a signed 64-bit number, so this value stands
  // for a negative mask.
  negativeMask.nvrChannelMask = uint64_t(1) << 63;
  LiveExtensionPreviewRequest allChannels = camera("nvr");
  // Shifting the all-ones value right by one clears bit 63 and leaves bits 0 to 62 set. That is 63
  // cells, within the limit of 64, so this request fails for lack of room and not for its size.
  allChannels.nvrChannelMask = ~uint64_t(0) >> 1;  // 63 channels
  const struct {
    const char* name;
    LiveExtensionPreviewRequest request;
    bool routed;
    int snacksAdded;
  } cases[] = {
      {"mask 0", emptyMask, false, 0},
      {"negative mask", negativeMask, false, 0},
      {"65 cells", camera("big", 65), false, 1},
      {"64 cells", camera("full", 64), true, 0},
      {"63 NVR channels, window full", allChannels, false, 0},
  };
  answer = 0;  // the full window's successor is declined
  for (const auto& row : cases) {
    const size_t before = snacks.size();
    const size_t callsBefore = calls.size();
    const auto routed = route(row.request);
    ASSERT_TRUE(settled(routed)) << row.name;
    EXPECT_EQ(**routed, row.routed) << row.name;
    EXPECT_EQ(int(snacks.size() - before), row.snacksAdded) << row.name;
    // A refusal must come before the page is involved: a refused row adds no start, and a routed
    // one adds exactly one.
    EXPECT_EQ(calls.size() - callsBefore, row.routed ? 1u : 0u) << row.name;
  }
  EXPECT_EQ(snacks.front(), shell::trKey("单次直播需要的画面数量超过扩展窗口64格安全上限"));

  // The page gone: nothing is routed.
  service->configureMain({});
  // The handlers were just replaced by an empty set, so there is no startPreview to call. The
  // request must still be answered, with false, and not be left hanging.
  const auto pageless = route(camera("late"));
  ASSERT_TRUE(settled(pageless));
  EXPECT_FALSE(**pageless);
}

TEST_F(RoutingFixture, RequestsRunInCallOrderAndAFullWindowSendsTheNextToANewOne) {
  ASSERT_TRUE(openWindow());
  questions.clear();
  hold = std::make_shared<platform::SharedReply<bool>>();
  // Two requests of 40 cells need 80, more than the 64 of one window, so they cannot share it.
  const auto first = route(camera("a", 40));
  const auto second = route(camera("b", 40));
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 1; }, 5000));
  // The short real wait gives a second start the chance to show up if the requests were not kept
  // in line.
  QTest::qWait(20);
  EXPECT_EQ(calls.size(), 1u) << "the second waits for the first";
  // The count is taken before the hold is released, because the second request may launch its
  // window as soon as the first is done.
  const size_t launches = launcher.started.size();
  hold->set(true);
  ASSERT_TRUE(settled(first));
  EXPECT_TRUE(**first);
  // The first window keeps 24 free cells: the second asks for a window and gets 2.
  ASSERT_TRUE(answerLaunch(launches));
  ASSERT_TRUE(settled(second));
  EXPECT_TRUE(**second);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].windowId, 1);
  // Window 1 owns positions 64 to 127 and window 2 owns 128 to 191. Each request starts at the
  // first cell of its window, which shows that the second did not use the 24 cells left over in
  // window 1.
  EXPECT_EQ(calls[0].reserved.front(), 64);
  EXPECT_EQ(calls[1].windowId, 2);
  EXPECT_EQ(calls[1].reserved.front(), 128);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].message, shell::trKey("当前画面格子不足，是否创建新的64画面直播扩展窗口？"));
  // Each window got its fresh state after the start.
  EXPECT_GE(windows[0]->countOf("state"), 1);
  EXPECT_GE(windows[1]->countOf("state"), 1);
  EXPECT_EQ(summaries(), (std::vector<std::pair<int, int>>{{1, 64}, {2, 128}}));
}

TEST_F(RoutingFixture, AutomaticRequestsNeverOpenAWindowAndWaitForAManualStartAfterAClose) {
  // No window with room: an automatic request asks nothing and opens nothing.
  const auto automatic = route(camera("cam", 1, true));
  ASSERT_TRUE(settled(automatic));
  EXPECT_FALSE(**automatic);
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(launcher.started.empty());

  ASSERT_TRUE(openWindow());
  ASSERT_TRUE(settled(route(camera("cam"))));
  ASSERT_EQ(calls.size(), 1u);
  // The user closes the window that showed "cam".
  ASSERT_TRUE(windows[0]->command("close"));
  // Closing the window by hand marks the devices it showed, so that an automatic reconnect does
  // not bring back at once what the user just closed.
  ASSERT_TRUE(service->isAutomaticReconnectSuppressed("cam"));
  (void)testsupport::awaitTaskVoid(windows[0]->bridge.closeChildBridge());
  // The window is gone only when its process has ended as well. The new window is opened after
  // that, so the next refusal cannot be blamed on missing room.
  launcher.started[0].process->exitLater(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return summaries().empty(); }, 5000));
  ASSERT_TRUE(openWindow());

  const auto suppressed = route(camera("cam", 1, true));
  ASSERT_TRUE(settled(suppressed));
  EXPECT_FALSE(**suppressed);
  EXPECT_EQ(calls.size(), 1u);
  // A manual start is allowed despite the mark and also clears it, which is why the automatic
  // request after it is routed.
  const auto manual = route(camera("cam"));
  ASSERT_TRUE(settled(manual));
  EXPECT_TRUE(**manual);
  EXPECT_FALSE(service->isAutomaticReconnectSuppressed("cam"));
  const auto again = route(camera("cam", 1, true));
  ASSERT_TRUE(settled(again));
  EXPECT_TRUE(**again);
  // Three starts reached the page: the first manual one, the manual one after the close, and the
  // last automatic one. The suppressed request never got that far.
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(RoutingFixture, AClosingWindowStopsItsStreamsThroughThePageBeforeItsCellsEmpty) {
  std::vector<std::vector<pages::LiveExtensionStreamOwner>> stopped;
  auto gate = std::make_shared<platform::SharedReply<bool>>();
  auto main = handlers();
  main.stopWindowStreams = [&stopped, gate](pages::LiveExtensionWindowContext& context) -> QCoro::Task<void> {
    // The streams are noted before the wait, at the moment the page is called. Two entries for the
    // two-cell camera prove that the cells were still owned then.
    stopped.push_back(context.trackedStreams());
    auto waiting = platform::SharedReply<bool>::wait(gate);
    co_await waiting;
  };
  service->configureMain(main);
  ASSERT_TRUE(openWindow());
  ASSERT_TRUE(settled(route(camera("cam", 2))));
  // Position 64 is the first cell of the first window, so this finds its context. It is fetched
  // before the close and watched through the whole stop.
  auto* context = service->contexts().contextForPosition(64);
  ASSERT_TRUE(context);
  ASSERT_TRUE(windows[0]->command("close"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return stopped.size() == 1; }, 5000));
  ASSERT_EQ(stopped[0].size(), 2u) << "the page sees the window's streams";
  EXPECT_EQ(stopped[0][0].deviceId, "cam");
  EXPECT_FALSE(context->streamOwners().empty()) << "the cells wait for the stop";
  gate->set(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return context->streamOwners().empty(); }, 5000));
  EXPECT_EQ(stopped.size(), 1u);
}

TEST_F(RoutingFixture, FailedStartsGiveOneNoticeFiveSecondsAfterTheLastWithTheirCount) {
  ASSERT_TRUE(openWindow());
  outcome = [](const LiveExtensionPreviewRequest&) { return std::optional<std::string>(""); };
  for (int i = 0; i < 3; ++i) {
    const auto routed = route(camera("cam" + std::to_string(i)));
    ASSERT_TRUE(settled(routed));
    EXPECT_FALSE(**routed);
    // Each step of 4 s is shorter than the 5 s delay, so every new failure pushes the notice back.
    // The failures fall at 0, 4 and 8 s, the loop ends at 12 s, and the notice is due at 13 s.
    clock.advance(std::chrono::milliseconds(4000));
  }
  QTest::qWait(20);
  EXPECT_TRUE(snacks.empty());
  clock.advance(std::chrono::milliseconds(1000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !snacks.empty(); }, 5000));
  ASSERT_EQ(snacks.size(), 1u);
  EXPECT_EQ(snacks[0], shell::trKey("直播扩展窗口播放失败") + QStringLiteral(" (3)"));
  // Every failed start left its cells free, and the next single failure has no count.
  EXPECT_EQ(windows[0]->command("status").value()["snapshot"]["freeSlots"], 64);
  // The notice also ends the count: this failure starts again from one, and a single failure is
  // shown without a number.
  ASSERT_TRUE(settled(route(camera("once"))));
  clock.advance(LiveExtensionWindowService::kPreviewFailureNoticeDelay);
  ASSERT_TRUE(QTest::qWaitFor([&] { return snacks.size() == 2; }, 5000));
  EXPECT_EQ(snacks[1], shell::trKey("直播扩展窗口播放失败"));
}

TEST_F(RoutingFixture, TheMainWindowTakingTheDeviceBackClosesTheWindowOpenedForItQuietly) {
  outcome = [](const LiveExtensionPreviewRequest&) {
    // Unlike other failures, this one leads to no notice. It means that the main window kept the
    // device, so the window opened for it has no use and is shut down.
    return std::optional<std::string>("main window retained slots while extension was connecting");
  };
  const auto routed = route(camera("cam"));
  ASSERT_TRUE(answerLaunch(0));
  ASSERT_TRUE(settled(routed));
  EXPECT_FALSE(**routed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windows[0]->shutdown; }, 5000));
  EXPECT_TRUE(summaries().empty());
  // The whole notice delay is run out before the check, since an empty list right after the
  // failure would prove nothing.
  clock.advance(LiveExtensionWindowService::kPreviewFailureNoticeDelay);
  QTest::qWait(20);
  EXPECT_TRUE(snacks.empty());
  // Only a close by the user holds back automatic reconnects. Here the service closed the window
  // itself, so the device stays free to reconnect.
  EXPECT_FALSE(service->isAutomaticReconnectSuppressed("cam"));
  // Its place is free again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return service->canCreateExtensionWindow(); }, 5000));
}

TEST_F(RoutingFixture, DeclinedQuestionsOpenNothingAndTheMemoryDeclineIsRemembered) {
  const struct {
    const char* name;
    int64_t freeBytes;
    std::vector<int> answers;  // create, then memory
    size_t questionsAsked;
  } cases[] = {
      {"create declined", 8LL << 30, {0}, 1},
      {"memory declined", 1024, {1, 0}, 2},
  };
  for (const auto& row : cases) {
    questions.clear();
    clock.advance(std::chrono::milliseconds(6000));  // past an earlier decline
    // 8 GiB is plenty, so the first row gets the creation question only. 1024 bytes is far below
    // the 1 GiB mark, so agreeing to the creation brings up the memory question as well.
    memory->availablePhysicalBytes = row.freeBytes;
    answers = row.answers;
    const auto routed = route(camera("cam"));
    ASSERT_TRUE(settled(routed)) << row.name;
    EXPECT_FALSE(**routed) << row.name;
    EXPECT_EQ(questions.size(), row.questionsAsked) << row.name;
    EXPECT_TRUE(launcher.started.empty()) << row.name;
  }
  // Declining the memory question silences the creation question for 5 s.
  answer = 1;
  memory->availablePhysicalBytes = 8LL << 30;
  questions.clear();
  // The clock has not moved since the memory question was declined. With enough memory and a yes
  // waiting, the false can only come from the remembered refusal, and nothing is asked.
  EXPECT_EQ(testsupport::awaitTask(service->confirmCreateExtensionWindow()), false);
  EXPECT_TRUE(questions.empty());
}

TEST_F(RoutingFixture, AStartBeyondNinetySecondsFailsAndFreesTheChain) {
  ASSERT_TRUE(openWindow());
  hold = std::make_shared<platform::SharedReply<bool>>();
  const auto slow = route(camera("slow"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 1; }, 5000));
  // One millisecond short of the limit the request must still be open. The next step of 1 ms
  // reaches the limit exactly and has to settle it.
  clock.advance(LiveExtensionWindowService::kPreviewStartLimit - std::chrono::milliseconds(1));
  QTest::qWait(20);
  EXPECT_FALSE(slow->has_value());
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(settled(slow));
  EXPECT_FALSE(**slow);
  // The next request runs while the slow start is still under way.
  const auto next = route(camera("next"));
  // The hold is still unset here, so the slow start has not returned. A second call proves that
  // the time limit, and not the end of the start, lets the next request go.
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 2; }, 5000));
  hold->set(true);
  ASSERT_TRUE(settled(next));
  EXPECT_TRUE(**next);
  EXPECT_TRUE(snacks.empty());
}

}  // namespace
