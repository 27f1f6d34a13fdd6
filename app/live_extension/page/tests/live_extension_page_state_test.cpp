/*
 * Runs the extension window's page state against a fake main end: the fixture listens on a
 * loopback socket, accepts the page's connection and then plays the main window by reading command
 * frames and writing replies. Effects are checked on the page's observable values, on the fake
 * window and on what the injected callbacks recorded. Tests that exchange commands call
 * initialize() first, while those that feed snapshots, picture events or index modes call the page
 * directly. Timers follow a fake clock and move with clock.advance(), but socket traffic needs the
 * real event loop, so a test often has to do both, in that order. The later tests add a grid bound
 * to the page, cross-window drags and the ways a window can close.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTest>
#include <deque>
#include <memory>
#include <vector>

#include "await_task.h"
#include "core/fake_clock.h"
#include "engine/texture_registrar.h"
#include "engine/texture_view.h"
#include "page_test_parts.h"
#include "link_test_peer.h"
#include "live_extension/page/live_extension_grid_binding.h"
#include "live_extension/page/live_extension_window_page_state.h"
#include "translations/tr.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_layout_manager.h"

using namespace live_extension;
using namespace linktest;

namespace {

// The page of window 2 with its bridge to a fake main end.
struct PageFixture : ::testing::Test, PageTestParts {
  // One entry per connectScene call, as (pipe name, texture id), so a test can count the connects
  // as well as look at the last one.
  std::vector<std::pair<QString, int64_t>> scenes;
  int closed = 0;
  // The rectangle in which drag coordinates are looked up: with this value (10, 10) lies outside
  // the picture and (300, 100) inside it.
  std::optional<QRectF> surface = QRectF(100, 50, 800, 450);
  int conflictQuestions = 0;
  // Used up front to back, one per question; with nothing queued the question is answered with
  // false, which declines the close.
  std::deque<bool> confirmAnswers;
  int confirmations = 0;
  int sizeSaves = 0;
  // Holds callbacks that capture the fixture, and pointers to its bridge and window, so it must be
  // gone before they are.
  std::unique_ptr<LiveExtensionWindowPageState> page;

  void SetUp() override {
    // Port 0 lets the system pick a free port. It is known once listen() has succeeded, so the
    // launch arguments can't be set earlier.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    bridge.setLaunchArgs({server.serverPort(), "t", 2});
    ExtensionPageNeeds needs;
    needs.bridge = &bridge;
    needs.window = &window;
    needs.snack = [this](const QString& text) { snacks.push_back(text); };
    needs.closeProcess = [this] { ++closed; };
    needs.connectScene = [this](QString pipe, int64_t texture) -> QCoro::Task<void> {
      scenes.emplace_back(pipe, texture);
      co_return;
    };
    needs.videoSurface = [this] { return surface; };
    needs.confirmClose = [this]() -> QCoro::Task<bool> {
      ++confirmations;
      // The sleep runs on the fake clock, so the question stays open until a test advances a
      // second. That gap is where the tests put a second close, a requestClose or a shutdown.
      co_await core::sleepFor(std::chrono::seconds(1));  // the dialog is up for a second
      const bool answer = !confirmAnswers.empty() && confirmAnswers.front();
      if (!confirmAnswers.empty()) confirmAnswers.pop_front();
      co_return answer;
    };
    needs.saveWindowSize = [this] { ++sizeSaves; };
    needs.askSavedPositionConflict = [this]() -> QCoro::Task<std::pair<std::string, bool>> {
      ++conflictQuestions;
      // Both values come back in the repeated drop command: "occupy" as the conflict action and
      // true as the remember flag.
      co_return std::pair<std::string, bool>{"occupy", true};
    };
    page = std::make_unique<LiveExtensionWindowPageState>(2, std::move(needs));
  }

  void TearDown() override {
    // The page goes before its bridge is closed, because it was given the bridge's address and
    // must not outlive it.
    page.reset();
    (void)testsupport::awaitTaskVoid(bridge.closeChildBridge());
  }

  void connect() {
    ASSERT_TRUE(testsupport::awaitTaskVoid(page->startControlBridge()));
    // The accepted socket ends up in `main`, through which the tests read commands and write
    // replies from here on.
    ASSERT_TRUE(acceptBridgeHello(server, main));
  }

  // Brings the page to the state in which it sends commands: layout 11, page 0, base position 128,
  // with pipe and texture for the first scene. Waiting for bridgeReady() matters, since an action
  // sent earlier fails at once.
  void initialize() {
    connect();
    // The two raw literals join into one string, so the message goes out as a single line of JSON.
    writeLine(*main, R"({"type":"initialize","windowId":2,"basePosition":128,"layoutType":11,"page":0,)"
                     R"("pipeName":"preview.renderpipe.7","sceneTextureId":40})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->bridgeReady(); }, 5000));
  }

  // Answers the next command with `reply` fields; the command's frame.
  std::optional<Json> answerNext(const Json& reply) {
    return answerNextCommand(*main, reply);
  }
};

// Describes an occupied cell. The device id follows from the texture, so cell(7) belongs to
// "dev-7", unless `extra` names another.
Json cell(int64_t texture, Json extra = Json::object()) {
  Json c{{"textureId", texture}, {"deviceId", "dev-" + std::to_string(texture)}, {"channel", 1}, {"title", "Cam"}};
  // Merged last, so a key in `extra` replaces the default: cell(30, {{"deviceId", "cam"}}) has the
  // device "cam", not "dev-30".
  for (const auto& [k, v] : extra.items()) c[k] = v;
  return c;
}

TEST_F(PageFixture, SnapshotsMirrorCellsWithTheirRules) {
  // The volumes cover both ends of the range and the default: 150 stays, 220 is cut to 150, -5 is
  // raised to 0, and a cell without a volume gets 100.
  page->applySnapshot({{"layoutType", 4}, {"page", 2}, {"basePosition", 64},
                       {"cells", {cell(7, {{"audioVolume", 150}, {"audioInputVolume", -5}, {"isPlaying", true}}),
                                  cell(8, {{"audioVolume", 220}}), cell(0, {{"waiting", true}, {"waitingReason", "waking"}}),
                                  cell(9)}}});
  EXPECT_EQ(page->layoutType.value(), 4);
  EXPECT_EQ(page->basePosition.value(), 64);
  // Control states are keyed by texture id, not by cell index: four cells with the textures 7, 8,
  // 0 and 9 give three states.
  ASSERT_EQ(page->controlStates().size(), 3u) << "texture 0 gets no control state";
  const auto& seven = *page->controlStates().at(7);
  EXPECT_EQ(seven.audioVolume.value(), 150) << "the main window's volumes go to 150";
  EXPECT_EQ(seven.audioInputVolume.value(), 0);
  EXPECT_TRUE(seven.isPlaying.value());
  EXPECT_TRUE(seven.isListeningEnable.value());
  EXPECT_EQ(page->controlStates().at(8)->audioVolume.value(), 150);
  EXPECT_EQ(page->controlStates().at(9)->audioVolume.value(), 100);
  // Device ids are kept by local index, so the third cell keeps its device although it has no
  // texture yet. The waiting reason below is found under the same index.
  EXPECT_EQ(page->cellDeviceIds[2], "dev-0");
  EXPECT_EQ(page->waitingReasons.value().at(2), "waking");
  EXPECT_FALSE(page->titles.count(0));

  // No "cells": the cells stay, the rest follows.
  page->applySnapshot({{"page", 1}, {"selectedLocalIndices", {3, 9, 64, -1}},
                       {"sharedPagesByLayout", {{"11", {2, 0, 2, -1}}, {"x", {1}}, {"12", {0}}}}});
  EXPECT_EQ(page->currentPage.value(), 1);
  // Local indices run from 0 to 63, so 64 and -1 are dropped and 3 and 9 remain.
  EXPECT_EQ(page->selectedItems.value(), (std::vector<int>{3, 9}));
  // Page lists lose negatives and duplicates and come out sorted: {2, 0, 2, -1} becomes {0, 2}.
  // The key "x" is no number, and 12 is a layout for which layoutCellRects gives no cells, so
  // neither gets an entry.
  EXPECT_EQ(page->sharedPagesByLayout.value(), (std::map<int, std::vector<int>>{{11, {0, 2}}}));
  EXPECT_EQ(page->textureIds.value()[0], 7);

  // A short list empties the cells after it.
  page->applySnapshot({{"cells", {cell(7)}}});
  // An empty cell reads as texture -1, an empty device id and channel -1.
  EXPECT_EQ(page->textureIds.value()[1], -1);
  EXPECT_EQ(page->cellDeviceIds[1], "");
  EXPECT_EQ(page->cellChannels[1], -1);
  // The states of textures 8 and 9 go with their cells; the one of 7 stays.
  EXPECT_EQ(page->controlStates().size(), 1u);
}

TEST_F(PageFixture, InitializeConnectsTheSceneAndPollsStatusOneAtATime) {
  initialize();
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0], std::make_pair(QString("preview.renderpipe.7"), int64_t(40)));
  EXPECT_EQ(page->basePosition.value(), 128);
  // The first poll falls due one second of fake time after the page became ready.
  clock.advance(std::chrono::milliseconds(1000));
  const auto status = readFrame(*main);
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["command"], "status");
  clock.advance(std::chrono::milliseconds(1000));  // still outstanding: no second poll
  // Gives the socket real time to deliver a frame. Without the wait, an unwanted second poll might
  // still be on its way and the check below would pass for the wrong reason.
  QTest::qWait(50);
  EXPECT_FALSE(main->canReadLine());
  // The reply repeats the poll's requestId so that it can be matched to it, and its snapshot is
  // applied like any other: the page moves to 5.
  writeLine(*main, Json{{"type", "result"}, {"requestId", (*status)["requestId"]}, {"success", true},
                        {"snapshot", {{"page", 5}}}}.dump());
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentPage.value() == 5; }, 5000));
  clock.advance(std::chrono::milliseconds(1000));
  EXPECT_TRUE(readFrame(*main)) << "the next poll goes once the last one answered";
}

TEST_F(PageFixture, ScenesReconnectOnlyWhenTheyChangeAndStaleFocusIsDropped) {
  initialize();
  // The same texture as in initialize(), so no new connect follows. The next message brings 41 and
  // causes the second one.
  writeLine(*main, R"({"type":"syncScene","sceneTextureId":40})");
  writeLine(*main, R"({"type":"syncScene","sceneTextureId":41,"snapshot":{"page":3}})");
  // Cancels request 6 before the focus for request 5 arrives. As 5 is older than 6, that focus is
  // dropped, along with its texture 50.
  writeLine(*main, R"({"type":"cancelFocusStream","focusRequestId":6})");
  writeLine(*main, R"({"type":"focus","focusRequestId":5,"sceneTextureId":50})");
  // A focus without a request id has nothing to be compared with and is carried out. Coming last,
  // it also shows that the messages before it were handled.
  writeLine(*main, R"({"type":"focus"})");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.raised == 1; }, 5000));
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.focused == 3; }, 5000));  // twice, then once restoring
  // One connect for texture 40 and one for 41; neither the repeated 40 nor the dropped 50 adds
  // another.
  EXPECT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes.back().second, 41);
  EXPECT_EQ(page->currentPage.value(), 3);
  EXPECT_EQ(page->latestFocusRequestId(), 6);
  EXPECT_FALSE(window.onTop) << "the temporary always-on-top is put back";
}

TEST_F(PageFixture, ActionsWaitForTheBridgeAndSceneRepliesDecide) {
  // Before the bridge is ready an action completes at once with a plain failure. It isn't kept for
  // later, which the empty socket after initialize() confirms.
  const auto early = testsupport::awaitTask(page->sendAction("snapshot", Json::object()));
  ASSERT_TRUE(early);
  EXPECT_EQ(*early, (Json{{"success", false}}));
  initialize();
  EXPECT_FALSE(main->canReadLine()) << "nothing was sent before the bridge was ready";

  // Shared with the callback instead of captured by reference: if an assertion leaves the test
  // early, the callback may still run after this scope has ended.
  auto done = std::make_shared<bool>(false);
  page->changeLayout(7).then([done] { *done = true; });
  auto command = answerNext({{"success", false}, {"sceneTextureId", -1}});
  ASSERT_TRUE(command);
  EXPECT_EQ((*command)["arguments"], (Json{{"layoutType", 7}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, 5000));
  ASSERT_EQ(snacks.size(), 1u);
  EXPECT_EQ(snacks[0], shell::trKey("画面布局切换失败"));

  *done = false;
  page->changePage(2).then([done] { *done = true; });
  ASSERT_TRUE(answerNext({{"success", true}, {"sceneTextureId", 44}, {"snapshot", {{"page", 2}}}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, 5000));
  EXPECT_EQ(page->currentPage.value(), 2);
  // The reply carries a new texture but no pipe name, so the name from the initialize message is
  // used again.
  EXPECT_EQ(scenes.back(), std::make_pair(QString("preview.renderpipe.7"), int64_t(44)));

  // The optional keeps "no answer yet" apart from an answer of false.
  auto answered = std::make_shared<std::optional<bool>>();
  page->sendBooleanAction("setVolume", {{"localIndex", 0}, {"volume", 150}}).then([answered](bool ok) { *answered = ok; });
  command = answerNext({{"success", true}});
  ASSERT_TRUE(command);
  // An action travels as its name plus a data object inside the arguments, unlike a layout change,
  // whose fields sit in the arguments directly.
  EXPECT_EQ((*command)["arguments"], (Json{{"action", "setVolume"}, {"data", {{"localIndex", 0}, {"volume", 150}}}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered->has_value(); }, 5000));
  EXPECT_TRUE(**answered);
}

TEST_F(PageFixture, TheWindowEndsWhenTheMainEndGoesOrSaysShutdown) {
  initialize();
  // Losing the connection is enough to end the window; no shutdown message is written here.
  main->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 1; }, 5000));
  EXPECT_FALSE(page->bridgeReady());
}

TEST_F(PageFixture, AFailedConnectionSaysSoAndCloses) {
  // Replaces the arguments from SetUp before the bridge is started, so the connection goes to this
  // port and not to the fixture's server.
  bridge.setLaunchArgs({1, "t", 2});  // nothing listens on port 1 of the test's loopback
  // The task finishes normally even though the connection failed; the failure shows in the notice
  // and in the call to closeProcess.
  ASSERT_TRUE(testsupport::awaitTaskVoid(page->startControlBridge()));
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(snacks.size(), 1u);
  EXPECT_EQ(snacks[0], shell::trKey("直播扩展窗口连接失败"));
}

TEST_F(PageFixture, PageIndicesMapToLocalCellsOfTheShownPage) {
  page->applySnapshot({{"layoutType", 4}, {"page", 7}});  // 3 x 3, page 8 holds cell 63 only
  // Page 7 of a nine-cell layout starts at 7 × 9 = 63, the last local index. The next cell would
  // be 64, which is out of range and gives -1.
  EXPECT_EQ(page->localIndexOfPageIndex(0), 63);
  EXPECT_EQ(page->localIndexOfPageIndex(1), -1);
  // 63 can't be a position on a page of nine cells, so it is taken as a local index already and
  // returned unchanged.
  EXPECT_EQ(page->localIndexOfPageIndex(63), 63) << "the grid names its cells by local index";
  page->applySnapshot({{"layoutType", 11}, {"page", 0}});
  // Layout 11 puts 64 cells on a page, so on page 0 page index and local index are equal, and 64
  // has no cell.
  EXPECT_EQ(page->localIndexOfPageIndex(63), 63);
  EXPECT_EQ(page->localIndexOfPageIndex(64), -1);
}

// Rectangles are fractions of the whole picture from 0 to 1, so they hold for any window size. The
// samples pick cells whose place depends on the numbering, such as the first one after a large
// cell.
TEST(LiveExtensionCellRects, EveryLayoutPlacesItsCellsAsTheComposedPicture) {
  struct Row {
    int layout;
    size_t cells;
    std::vector<std::pair<int, QRectF>> samples;  // page index -> (left, top, right, bottom)
  };
  // Built from two corner points because QRectF's constructor with four numbers takes width and
  // height, not right and bottom.
  const auto ltrb = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); };
  const double third = 1.0 / 3;
  // The counts follow from the grids: layout 3 is a 4 × 4 grid whose large cell covers 3 × 3,
  // leaving 16 - 9 + 1 = 8 cells; in layout 6 the large cell covers the middle 2 × 2, leaving 16 -
  // 4 + 1 = 13, and is number 5, after the top row and one cell at the left.
  const std::vector<Row> rows{
      {0, 1, {{0, ltrb(0, 0, 1, 1)}}},
      {1, 4, {{3, ltrb(0.5, 0.5, 1, 1)}}},
      {2, 6, {{0, ltrb(0, 0, 2 * third, 2 * third)}, {1, ltrb(2 * third, 0, 1, third)},
              {3, ltrb(0, 2 * third, third, 1)}, {5, ltrb(2 * third, 2 * third, 1, 1)}}},
      {3, 8, {{0, ltrb(0, 0, 0.75, 0.75)}, {3, ltrb(0.75, 0.5, 1, 0.75)}, {4, ltrb(0, 0.75, 0.25, 1)}}},
      {4, 9, {{4, ltrb(third, third, 2 * third, 2 * third)}}},
      {5, 10, {{1, ltrb(0.5, 0, 1, 0.5)}, {2, ltrb(0, 0.5, 0.25, 0.75)}, {9, ltrb(0.75, 0.75, 1, 1)}}},
      {6, 13, {{3, ltrb(0.75, 0, 1, 0.25)}, {4, ltrb(0, 0.25, 0.25, 0.5)}, {5, ltrb(0.25, 0.25, 0.75, 0.75)},
               {6, ltrb(0.75, 0.25, 1, 0.5)}, {8, ltrb(0.75, 0.5, 1, 0.75)}, {12, ltrb(0.75, 0.75, 1, 1)}}},
      {11, 64, {{9, ltrb(0.125, 0.125, 0.25, 0.25)}, {63, ltrb(0.875, 0.875, 1, 1)}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layout);
    const auto rects = LiveExtensionWindowPageState::layoutCellRects(row.layout);
    ASSERT_EQ(rects.size(), row.cells);
    for (const auto& [index, expected] : row.samples) {
      const QRectF& got = rects[size_t(index)];
      // Compared with a tolerance because thirds have no exact binary value.
      EXPECT_NEAR(got.left(), expected.left(), 1e-6) << index;
      EXPECT_NEAR(got.top(), expected.top(), 1e-6) << index;
      EXPECT_NEAR(got.right(), expected.right(), 1e-6) << index;
      EXPECT_NEAR(got.bottom(), expected.bottom(), 1e-6) << index;
    }
  }
  // A layout number without a picture gives an empty list, so a caller must check the size before
  // indexing.
  EXPECT_TRUE(LiveExtensionWindowPageState::layoutCellRects(12).empty());
}

TEST_F(PageFixture, SelectingACellTakesItsDevicesCellsAtOnceAndTheReplyWins) {
  initialize();
  Json cells = Json::array();
  // Ten cells, so that locals 3 and 9 can belong to the same device while the others stay empty.
  for (int i = 0; i < 10; ++i) cells.push_back(Json{{"textureId", -1}});
  cells[3] = cell(30, {{"deviceId", "cam"}});
  cells[9] = cell(90, {{"deviceId", "cam"}});
  cells[5] = Json{{"deviceId", "waking"}, {"waiting", true}, {"waitingReason", "waking"}};
  page->applySnapshot({{"cells", cells}});

  page->selectCell(0);  // empty: nothing
  QTest::qWait(50);
  EXPECT_FALSE(main->canReadLine());
  page->selectCell(3);
  // The selection changes before any reply is read, and takes in both cells of "cam". The reply
  // then names 9 alone, and that replaces the local guess.
  EXPECT_EQ(page->selectedItems.value(), (std::vector<int>{3, 9}));
  auto command = answerNext({{"success", true}, {"selectedLocalIndices", {9}}});
  ASSERT_TRUE(command);
  EXPECT_EQ((*command)["arguments"], (Json{{"action", "select"}, {"data", {{"localIndex", 3}, {"textureId", 30}}}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->selectedItems.value() == std::vector<int>{9}; }, 5000));

  page->selectCell(5);  // waiting for its device: selected alone, without a texture
  EXPECT_EQ(page->selectedItems.value(), (std::vector<int>{5}));
  // This reply names no indices.
  command = answerNext({{"success", true}});
  ASSERT_TRUE(command);
  // The data has no textureId key at all, since the waiting cell has no texture to name.
  EXPECT_EQ((*command)["arguments"]["data"], (Json{{"localIndex", 5}}));
}

TEST_F(PageFixture, AMovingCellIsStoppedBeforeAnotherMoves) {
  initialize();
  // Starts cell 2 moving, which makes it the active cell; in these commands direction 0 means
  // stop.
  page->sendPtzDirection(2, 1);
  ASSERT_TRUE(answerNext({{"success", true}}));
  page->sendPtzDirection(4, 3);
  // The single call for cell 4 produces two commands. The stop for cell 2 has to be read and
  // answered first, then the move can be read.
  const auto stop = answerNext({{"success", true}});
  const auto move = answerNext({{"success", true}});
  ASSERT_TRUE(stop && move);
  EXPECT_EQ((*stop)["arguments"]["data"], (Json{{"localIndex", 2}, {"direction", 0}}));
  EXPECT_EQ((*move)["arguments"]["data"], (Json{{"localIndex", 4}, {"direction", 3}}));
  EXPECT_EQ(page->activePtzLocalIndex, 4);
  // Leaving the active cell stops it too and resets the active index to -1.
  page->leavePtzOverlayCell(4);
  const auto left = answerNext({{"success", true}});
  ASSERT_TRUE(left);
  EXPECT_EQ((*left)["arguments"]["data"], (Json{{"localIndex", 4}, {"direction", 0}}));
  EXPECT_EQ(page->activePtzLocalIndex, -1);
}

TEST_F(PageFixture, ABurstOfTransformsSendsOneCommandWithTheLast) {
  initialize();
  for (int i = 0; i < 10; ++i) {
    // The scale runs from 1.0 to 10.0, and each call replaces the values still waiting to be sent.
    page->queueViewportCommand("viewport", {{"localIndex", 1}, {"scale", 1.0 + i}});
    clock.advance(std::chrono::milliseconds(3));
  }
  QTest::qWait(30);
  EXPECT_FALSE(main->canReadLine()) << "nothing before 40 ms";
  // The loop took 10 × 3 = 30 ms, so this reaches 40 ms after the first call. The delay isn't
  // restarted by later calls: counted from the last one, at 27 ms, it would end at 67 ms.
  clock.advance(std::chrono::milliseconds(10));
  const auto sent = answerNext({{"success", true}});
  ASSERT_TRUE(sent);
  EXPECT_EQ((*sent)["arguments"]["data"]["scale"], 10.0);
  // Stays well below the one-second status poll, so a frame seen here could come from nothing but
  // a second viewport command.
  clock.advance(std::chrono::milliseconds(100));
  QTest::qWait(50);
  EXPECT_FALSE(main->canReadLine()) << "one command for the burst";
}

TEST_F(PageFixture, PictureEventsSetTheCompositeTextureAndItsTransport) {
  page->onPipEvent(R"({"message":"VideoTextureOK","texture_id":7,"transport":"memfd-shared"})");
  EXPECT_EQ(page->compositeTextureId.value(), 7);
  EXPECT_EQ(page->textureTransport.value(), LiveExtensionTextureTransport::memfdShared);
  page->onPipEvent(R"({"message":"VideoTextureOK","texture_id":9,"transport":"pixel-copy"})");
  EXPECT_EQ(page->compositeTextureId.value(), 9);
  EXPECT_EQ(page->textureTransport.value(), LiveExtensionTextureTransport::pixelCopy);
  // The old texture is given up at once: the id goes to -1 and the transport back to detecting
  // until the next VideoTextureOK.
  page->onPipEvent(R"({"message":"VideoTextureChanged"})");
  EXPECT_EQ(page->compositeTextureId.value(), -1);
  EXPECT_EQ(page->textureTransport.value(), LiveExtensionTextureTransport::detecting);
  page->onPipEvent("not json");
  EXPECT_EQ(page->compositeTextureId.value(), -1);
}

TEST_F(PageFixture, IndexModesShowLocalNumbersOnlyWithoutGlobalOnes) {
  // Local numbers show when numbers are visible and the global mode is off. Visibility starts out
  // on, so turning the global mode off is enough here.
  page->setGlobalIndexMode(false);
  EXPECT_EQ(page->showLocalIndex.value(), true);
  page->setIndexVisibility(false);
  EXPECT_EQ(page->showLocalIndex.value(), false);
  // Setting the mode again must not undo the hiding: visibility is a setting of its own.
  page->setGlobalIndexMode(false);
  EXPECT_EQ(page->showLocalIndex.value(), false);
  page->setIndexVisibility(true);
  page->setGlobalIndexMode(true);
  EXPECT_EQ(page->showLocalIndex.value(), false);
}

}  // namespace

namespace {

// Texture pictures the grid may ask for; it draws none of them here.
class NoPictures final : public engine::TextureSource {
 public:
  // The listener is not kept and the id is a constant, so no frame callback comes from here;
  // CopyFrame returns null for "no picture".
  int Subscribe(int64_t, FrameListener) override { return 1; }
  void Unsubscribe(int) override {}
  const engine::PixelBuffer* CopyFrame(int64_t, size_t, size_t) override { return nullptr; }
};

}  // namespace

TEST_F(PageFixture, TheGridDrawsTheMirrorOverTheComposedPictureAndItsCellsActOnTheMainWindow) {
  initialize();
  // Declared before the binding, which is given its address, so that it is destroyed after it. The
  // binding in turn ends with the test body, before TearDown destroys the page it refers to.
  NoPictures pictures;
  LiveExtensionGridBinding binding(*page, &pictures, nullptr);
  auto* grid = binding.grid();
  // Gives the cells a real area, which the mouse click further down needs.
  grid->resize(960, 540);
  grid->show();
  Json cells = Json::array();
  for (int i = 0; i < 10; ++i) cells.push_back(Json{{"textureId", -1}});
  cells[3] = cell(30, {{"deviceId", "cam"}, {"audioVolume", 150}, {"isPlaying", true}});
  cells[9] = cell(90, {{"deviceId", "cam"}});
  // Page 0 of the 3 × 3 layout shows locals 0 to 8. Cell 9 is off the page but still in the
  // mirror, so a click on cell 3 selects it as well.
  page->applySnapshot({{"layoutType", 4}, {"page", 0}, {"cells", cells}});
  EXPECT_EQ(grid->layout(), video_grid::LayoutMode::grid3x3);
  EXPECT_TRUE(grid->isPerformance.value());
  EXPECT_TRUE(grid->enableDragDrop.value());
  EXPECT_EQ(grid->textureIdAt(3), 30);
  EXPECT_EQ(grid->config().getAudioVolume(30), 150) << "the mirrored volume, above 100";
  EXPECT_EQ(grid->config().getAudioVolume(77), 100);

  // The composed picture is the page's background once the player registered it.
  page->onPipEvent(R"({"message":"VideoTextureOK","texture_id":55,"transport":"pixel-copy"})");
  ASSERT_NE(grid->pageBackground(), nullptr);
  EXPECT_EQ(grid->pageBackground()->textureId(), 55);

  // A press on cell 3 selects the camera's cells and asks the main window.
  auto* three = grid->cellAtPosition(3);
  ASSERT_NE(three, nullptr);
  QTest::mouseClick(three, Qt::LeftButton, {}, three->rect().center());
  EXPECT_EQ(page->selectedItems.value(), (std::vector<int>{3, 9}));
  auto command = answerNext({{"success", true}, {"selectedLocalIndices", {3}}});
  ASSERT_TRUE(command);
  EXPECT_EQ((*command)["arguments"], (Json{{"action", "select"}, {"data", {{"localIndex", 3}, {"textureId", 30}}}}));
  // The grid's selection holds local indices, not textures: it becomes 3, not 30, once the reply
  // has narrowed {3, 9} to {3}.
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid->config().selectedVideoItems->value() == std::vector<int64_t>{3}; }, 5000));

  // A cell control is an action for the main window; zoom goes through the queue.
  grid->config().onPlayPause(30, false);
  command = answerNext({{"success", true}});
  ASSERT_TRUE(command);
  EXPECT_EQ((*command)["arguments"], (Json{{"action", "playPause"}, {"data", {{"textureId", 30}, {"isPlaying", false}}}}));
  clock.advance(std::chrono::milliseconds(1));  // the grid's own resets of the new layout's cells
  // Compared with the data below, 4 arrives as the layout, 3 as the local index, 2.0 as the scale
  // and the last two as offsets; the leading 0 isn't sent.
  EXPECT_TRUE(grid->config().onSceneItemViewportTransform(0, 4, 3, 2.0, 0.25, 0.5));
  clock.advance(std::chrono::milliseconds(40));
  command = answerNext({{"success", true}});
  ASSERT_TRUE(command);
  EXPECT_EQ((*command)["arguments"]["action"], "viewport");
  EXPECT_EQ((*command)["arguments"]["data"],
            (Json{{"localIndex", 3}, {"layoutType", 4}, {"scale", 2.0}, {"offsetX", 0.25}, {"offsetY", 0.5}}));

  // Page 2 of the 3 × 3 layout: the grid's cells are local 9 to 17.
  page->applySnapshot({{"layoutType", 4}, {"page", 1}, {"cells", cells}});
  // The first cell of page 1 is local 1 × 9 + 0 = 9, which holds texture 90.
  EXPECT_EQ(grid->textureIdAt(grid->mapPageIndexToGlobalIndex(0)), 90);
}

TEST_F(PageFixture, ALiveViewDraggedFromAnotherWindowStartsOnlyOnAFreeCell) {
  initialize();
  Json cells = Json::array();
  // After the two assignments below, local 0 has a stream, 2 waits for its device, and 1 and 3 are
  // free.
  for (int i = 0; i < 4; ++i) cells.push_back(Json{{"textureId", -1}});
  cells[0] = cell(30);
  cells[2] = Json{{"textureId", -1}, {"deviceId", "nvr"}, {"waiting", true}, {"waitingReason", "waking"}};
  page->applySnapshot({{"layoutType", 1}, {"page", 0}, {"cells", cells}});
  const std::string payload = R"({"deviceId":"cam-7","isNvr":false})";
  // 2 x 2 cells of 400 x 225 from (100, 50).
  const auto at = [&](double x, double y) { return Json{{"payload", payload}, {"x", x}, {"y", y}}; };
  // A task that gives no result counts as true, so it can't pass for one of the refusals expected
  // below.
  const auto over = [&](const Json& arguments) {
    return testsupport::awaitTask(page->handleCrossWindowDragEvent("dragOver", arguments)).value_or(true);
  };

  EXPECT_FALSE(over(at(300, 100))) << "a cell with a stream";
  EXPECT_TRUE(page->crossWindowDragActive.value());
  // (300, 100) is (200, 50) inside the picture, thus column 0, row 0. The hovered cell is recorded
  // even when it can't take the drop.
  EXPECT_EQ(page->crossWindowDragHoveredLocalIndex.value(), 0);
  EXPECT_TRUE(over(at(700, 100)));
  // 700 - 100 = 600 lies past the first 400 px column, so this is cell 1, which is free.
  EXPECT_EQ(page->crossWindowDragHoveredLocalIndex.value(), 1);
  EXPECT_FALSE(over(at(10, 10))) << "outside the picture";
  EXPECT_EQ(page->crossWindowDragHoveredLocalIndex.value(), -1);
  EXPECT_FALSE(over(Json{{"payload", "not json"}, {"x", 700}, {"y", 100}}));
  EXPECT_FALSE(page->crossWindowDragActive.value()) << "a bad call clears the drag";
  EXPECT_TRUE(over(at(700, 100)));
  EXPECT_EQ(testsupport::awaitTask(page->handleCrossWindowDragEvent("dragLeave", Json::object())), true);
  EXPECT_FALSE(page->crossWindowDragActive.value());
  EXPECT_EQ(page->crossWindowDragHoveredLocalIndex.value(), -1);

  // A drop on a cell waiting for its device: refused here with the notice.
  EXPECT_EQ(testsupport::awaitTask(page->handleCrossWindowDragEvent("drop", at(300, 300))), false);
  // (300, 300) is (200, 250) inside the picture: row 1, column 0, thus local 1 × 2 + 0 = 2, the
  // waiting cell.
  ASSERT_EQ(snacks.size(), 1u);
  EXPECT_EQ(snacks[0], shell::trKey("拖放开播失败"));
  // A payload that is no JSON: false without a notice.
  EXPECT_EQ(testsupport::awaitTask(page->handleCrossWindowDragEvent("drop", Json{{"payload", "{"}, {"x", 700}, {"y", 100}})),
            false);
  EXPECT_EQ(snacks.size(), 1u);
  QTest::qWait(20);
  EXPECT_FALSE(main->canReadLine()) << "nothing was sent for either";

  // A free cell: the main window asks about the saved place, the user's answer goes back.
  auto dropping = page->handleCrossWindowDragEvent("drop", at(700, 100));
  EXPECT_FALSE(page->crossWindowDragActive.value()) << "cleared before the command";
  // This reply isn't final: it makes the page ask the user and send the same command again with
  // the answer added.
  auto first = answerNext({{"success", false}, {"requiresSavedPositionConfirmation", true}});
  ASSERT_TRUE(first);
  // The payload came in as a string but goes out as a parsed object.
  const Json data{{"localIndex", 1}, {"payload", {{"deviceId", "cam-7"}, {"isNvr", false}}}};
  EXPECT_EQ((*first)["arguments"], (Json{{"action", "dropPreview"}, {"data", data}}));
  auto second = answerNext({{"success", true}});
  ASSERT_TRUE(second);
  Json answered = data;
  answered["savedPositionConflictAction"] = "occupy";
  answered["rememberSavedPositionConflictAction"] = true;
  EXPECT_EQ((*second)["arguments"]["data"], answered);
  // The drop reports the outcome of the second command, not the failure of the first.
  EXPECT_EQ(testsupport::awaitTask(std::move(dropping)), true);
  EXPECT_EQ(conflictQuestions, 1);

  // The main window's refusal shows the notice; a cancelled question does not.
  auto refused = page->handleCrossWindowDragEvent("drop", at(700, 100));
  ASSERT_TRUE(answerNext({{"success", false}, {"error", "device is already playing"}}));
  EXPECT_EQ(testsupport::awaitTask(std::move(refused)), false);
  EXPECT_EQ(snacks.size(), 2u);
  auto cancelled = page->handleCrossWindowDragEvent("drop", at(700, 100));
  // The flag `cancelled` keeps the notice away, so the count stays at the 2 reached by the refusal
  // before.
  ASSERT_TRUE(answerNext({{"success", false}, {"cancelled", true}}));
  EXPECT_EQ(testsupport::awaitTask(std::move(cancelled)), false);
  EXPECT_EQ(snacks.size(), 2u);
}

TEST_F(PageFixture, TheUsersCloseAsksOnceAndTellsTheMainWindowBeforeTheProcessEnds) {
  initialize();
  // A burst of resizes stores the size once, 400 ms after the last.
  for (int i = 0; i < 3; ++i) {
    // Each resize restarts the delay. The last one is at 200 ms and the loop ends at 300, so the
    // 300 ms added below reach 600 = 200 + 400.
    page->onWindowResized();
    clock.advance(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(sizeSaves, 0);
  clock.advance(std::chrono::milliseconds(300));
  EXPECT_EQ(sizeSaves, 1);

  // The first question is declined and the second accepted, so one test covers both outcomes.
  confirmAnswers = {false, true};
  page->onWindowClose();
  page->onWindowClose();  // the question is up: no second one
  EXPECT_EQ(confirmations, 1);
  EXPECT_TRUE(page->closeConfirmationShowing());
  // The main window's request meanwhile only brings the window forward.
  const int raisedBefore = window.raised;
  writeLine(*main, R"({"type":"requestClose"})");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.raised > raisedBefore; }, 5000));
  clock.advance(std::chrono::milliseconds(200));  // the focus settles
  EXPECT_EQ(confirmations, 1);
  // With the 200 ms before, this passes the question's one second, and its answer is false.
  // Closing is then off and the bridge still in use.
  clock.advance(std::chrono::seconds(1));  // cancelled
  EXPECT_FALSE(page->closing());
  EXPECT_TRUE(page->bridgeReady());
  EXPECT_EQ(closed, 0);

  page->onWindowClose();
  clock.advance(std::chrono::seconds(1));  // "关闭"
  EXPECT_TRUE(page->closing());
  // One save came from the resizes and one from this close.
  EXPECT_EQ(sizeSaves, 2) << "the size is saved on every close";
  // The status polls of the seconds that passed come first.
  std::optional<Json> command;
  // The clock has moved by more than a second since the bridge became ready, so a status poll may
  // be waiting ahead of the close. Each command is answered, and the limit of four makes a missing
  // close fail instead of looping on.
  for (int i = 0; i < 4 && (!command || (*command)["command"] != "close"); ++i)
    command = answerNext({{"success", true}, {"closeWindow", true}});
  ASSERT_TRUE(command);
  EXPECT_EQ((*command)["command"], "close");
  // closeProcess is called after the main window has replied to the close.
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 1; }, 5000));
}

// A main window that takes the "close" and never answers does not hold the window open:
// 3 s later the window ends on its own.
TEST_F(PageFixture, AMainWindowThatNeverAnswersTheCloseLetsTheWindowEndAfterThreeSeconds) {
  initialize();
  confirmAnswers = {true};
  page->onWindowClose();
  clock.advance(std::chrono::seconds(1));  // "关闭"
  ASSERT_TRUE(page->closing());
  std::optional<Json> command;
  for (int i = 0; i < 4 && (!command || (*command)["command"] != "close"); ++i) {
    command = readFrame(*main);
    // Polls are still answered, so that the close is the one command left without a reply.
    if (command && (*command)["command"] == "status") {
      writeLine(*main, Json{{"type", "result"}, {"requestId", (*command)["requestId"]}, {"success", true}}.dump());
    }
  }
  ASSERT_TRUE(command);
  ASSERT_EQ((*command)["command"], "close");
  // Stops one millisecond short of the limit, so the two advances together pin down the exact
  // moment at which the wait ends.
  clock.advance(LiveExtensionWindowPageState::kCloseNoticeWait - std::chrono::milliseconds(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(closed, 0) << "still waiting for the main window";
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 1; }, 5000));
  clock.advance(LiveExtensionWindowPageState::kCloseWatchdog);
  EXPECT_EQ(closed, 1) << "the watchdog was cancelled: the process ends once";
}

TEST_F(PageFixture, AShutdownClosesAtOnceEvenWhileTheQuestionIsUp) {
  initialize();
  confirmAnswers = {true};
  page->onWindowClose();
  ASSERT_TRUE(page->closeConfirmationShowing());
  writeLine(*main, R"({"type":"shutdown"})");
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 1; }, 5000));
  EXPECT_TRUE(page->closing());
  // The size is saved on this path too, although the user's answer is still open.
  EXPECT_EQ(sizeSaves, 1);
  // The queued answer is true, which would otherwise begin a close of its own and call
  // closeProcess a second time.
  clock.advance(std::chrono::seconds(1));  // the question answers late: nothing more
  EXPECT_EQ(closed, 1);
  QTest::qWait(20);
  EXPECT_FALSE(main->canReadLine()) << "the main window asked for it: no \"close\"";
}

TEST_F(PageFixture, ACellFullScreenAndEscapeReturnToTheLayoutAndPageBefore) {
  initialize();
  Json cells = Json::array();
  // 41 cells, so that local 40 is the last one in the list.
  for (int i = 0; i < 41; ++i) cells.push_back(Json{{"textureId", -1}});
  cells[40] = cell(44);
  page->applySnapshot({{"layoutType", 7}, {"page", 2}, {"cells", cells}});  // 4 x 4, locals 32 to 47

  // Local 40 is position 8 on page 2, as 2 × 16 + 8 = 40. Layout 0 has one cell per page, so the
  // page to ask for is the local index itself.
  auto entering = page->enterCellFullscreen(44);
  auto command = answerNext({{"success", true}, {"snapshot", {{"layoutType", 0}, {"page", 40}}}});
  ASSERT_TRUE(command);
  EXPECT_EQ((*command)["command"], "layout");
  EXPECT_EQ((*command)["arguments"], (Json{{"layoutType", 0}, {"page", 40}}));
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(entering)));
  EXPECT_TRUE(window.fullScreen);
  EXPECT_TRUE(page->isWindowFullscreen.value());
  EXPECT_EQ(page->layoutType.value(), 0);

  EXPECT_FALSE(page->handleKeyEvent(Qt::Key_A, true));
  EXPECT_FALSE(page->handleKeyEvent(Qt::Key_Escape, false)) << "only the press counts";
  // The return value says that the key was used; the layout command and the end of full screen
  // follow later.
  EXPECT_TRUE(page->handleKeyEvent(Qt::Key_Escape, true));
  command = answerNext({{"success", true}, {"snapshot", {{"layoutType", 7}, {"page", 2}}}});
  ASSERT_TRUE(command);
  // Layout 7 and page 2 were remembered on entering, since the page's own values now say layout 0
  // and page 40.
  EXPECT_EQ((*command)["arguments"], (Json{{"layoutType", 7}, {"page", 2}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.fullScreen; }, 5000));
  EXPECT_FALSE(page->isWindowFullscreen.value());
  EXPECT_EQ(page->layoutType.value(), 7);
  EXPECT_EQ(page->currentPage.value(), 2);

  // Refused: the notice, the window as it was, nothing kept for the way back.
  auto refused = page->enterCellFullscreen(44);
  ASSERT_TRUE(answerNext({{"success", false}, {"error", "invalid scene arguments"}}));
  // A refusal doesn't make the task fail: it completes, and the notice carries the news.
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(refused)));
  ASSERT_EQ(snacks.size(), 1u);
  EXPECT_EQ(snacks[0], shell::trKey("进入全屏失败"));
  EXPECT_FALSE(window.fullScreen);
  EXPECT_TRUE(page->handleKeyEvent(Qt::Key_Escape, true));
  QTest::qWait(20);
  EXPECT_FALSE(main->canReadLine()) << "no layout to go back to";
}
