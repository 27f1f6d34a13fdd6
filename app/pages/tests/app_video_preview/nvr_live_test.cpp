// NVR channels on the live page over a fake native player and a scripted P2P plugin:
// the start command with its two masks, the stops, a refused native start, the cells
// that wait for a sleeping NVR and its single restart on the clock, the stream mode with
// its main-stream question, and the automatic camera resolution on a layout change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>

#include "await_task.h"
#include "core/fake_clock.h"
#include "device/app_p2p_api/app_p2p_api.h"
#include "device/camera_device/camera_device.h"
#include "device/p2p_device/p2p_connect.h"
#include "drop_selection_world.h"
#include "engine/engine.h"
#include "fake_p2p_plugin.h"
#include "fake_player_channel.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/live_question_dialog.h"
#include "shown_live_question.h"
#include "pages/app_video_preview/live_stream_quality.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_manager.h"
#include "translations/app_translation_service.h"
#include "widget_grab.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using model::DeviceConnectState;
using model::DeviceOnLineState;
using std::chrono::milliseconds;

// The same handle is given to the listed NVR, expected as the first argument of `livePlay` and
// sent at the front of the break-down events, so the three must agree.
constexpr int64_t kNvrHandle = 21;

// Null when the store has no entry for the id. `setOnline` uses the result unchecked, so a device
// has to be listed before it is switched.
std::shared_ptr<device::CameraDevice> sessionOf(const std::string& id) {
  auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(id);
  return entry ? entry->device() : nullptr;
}

// Offline is expressed as a session that is still connecting. The camera connect state is raised
// on the way up but not lowered on the way down, so `setOnline(id, false)` changes the P2P state
// alone.
void setOnline(const std::string& id, bool online) {
  auto session = sessionOf(id);
  session->p2pConnect().setP2PConnectState(online ? device::ClientConnectState::CONNECT_STATUS_ONLINE
                                                  : device::ClientConnectState::CONNECT_STATUS_CONNECTING);
  if (online) session->setConnectState(device::CameraConnectState::connected);
}

// The constructor body runs once the members exist, and the destructor body runs while they still
// do. The global messenger therefore points into `engine` only during the engine's lifetime.
class NvrLiveTest : public ::testing::Test {
 protected:
  NvrLiveTest() { platform::setPlatformMessenger(engine.app_messenger()); }
  ~NvrLiveTest() override {
    // The P2P singleton goes before the messenger is cleared, and both go before `engine` is
    // destroyed, so no global is left holding on to this test's engine.
    device::AppP2PApi::dropInstance();
    platform::setPlatformMessenger(nullptr);
  }
  void SetUp() override {
    // Dropping first makes the next `getInstance()` build an API for this test's messenger instead
    // of reusing one from an earlier test. The spin then waits for the plugin to report a
    // listener, since events sent before that would have no receiver.
    device::AppP2PApi::dropInstance();
    device::AppP2PApi::getInstance();
    ASSERT_TRUE(device::testing::spinUntil([&] { return p2p.listening(); }));
    // These are the answers of a willing player. A test that needs a refusal overrides the
    // `livePlay` answer afterwards.
    channel.answer("initialOBS", EncodableValue(true));
    channel.answer("livePlay", EncodableValue(true));
    channel.answer("quitLivePlay", EncodableValue(true));
    ASSERT_TRUE(testsupport::awaitTask(player.initialOBS("/app", 1.0, "", "P", 64, 16, 16)));
    world.listNvr("NVR1", kNvrHandle, 6);
    nvr = controller().services().devices->getDModelById("NVR1");
    ASSERT_TRUE(nvr);
    // The device store outlives a test: its channel models start on line each time.
    for (int number = 0; number < 6; ++number) {
      // Both values are reset because tests here set channels offline or asleep, and the following
      // test would otherwise start with fewer playable channels.
      auto model = controller().nvrPlay()._findNvrChannelModel("NVR1", number);
      ASSERT_TRUE(model);
      model->onLineStatus.set(DeviceOnLineState::online);
      model->connectState.set(DeviceConnectState::connected);
    }
    // The connection is recorded twice: in the view model, through `setHost`, and in the P2P
    // session, through `setOnline`. Tests that send commands after a sleep raise both again.
    setHost(DeviceOnLineState::online, DeviceConnectState::connected);
    setOnline("NVR1", true);
  }

  AppVideoPreviewLogic& controller() { return *world.controller; }
  AppVideoPreviewState& state() { return controller().state(); }
  void setHost(DeviceOnLineState online, DeviceConnectState connection) {
    nvr->ownDevice().onLineStatus.set(online);
    nvr->ownDevice().connectState.set(connection);
  }
  // Bit n of either mask stands for channel n, so 0b101 means channels 0 and 2. A bit in `streams`
  // asks for the main stream, a clear bit for the sub-stream. A task that delivers no result reads
  // as false.
  bool play(uint64_t channels, uint64_t streams, bool checkCapacity = true) {
    return testsupport::awaitTask(
               controller().nvrPlay().playNvrLiveStream("NVR1", channels, streams, true, {}, checkCapacity))
        .value_or(false);
  }
  // The default of -1 stops the whole NVR; any channel number stops that channel alone.
  bool stop(int channelNumber = -1) {
    return testsupport::awaitTask(controller().nvrPlay().stopNvrLiveStream("NVR1", channelNumber)).value_or(false);
  }
  // The JSON commands the NVR was sent, in order.
  std::vector<std::string> nvrCommands() const {
    // The command text is the second argument of the plugin call. Handles are not compared because
    // these tests list a single NVR.
    std::vector<std::string> texts;
    for (const auto& call : p2p.callsOf("client_write_cig_nvr")) {
      texts.push_back(std::get<std::string>(std::get<EncodableList>(call.arguments)[1]));
    }
    return texts;
  }
  // Filtered by handle, since both cameras of the layout test write to the same plugin call log.
  std::vector<std::string> cgiOf(int64_t handle) const {
    std::vector<std::string> texts;
    for (const auto& call : p2p.callsOf("client_write_cig")) {
      const auto& args = std::get<EncodableList>(call.arguments);
      if (args[0].LongValue() == handle) texts.push_back(std::get<std::string>(args[1]));
    }
    return texts;
  }
  // Returns a copy, so a caller can keep the cells it saw and still use them after the waits have
  // ended.
  std::map<int, LivePreviewWaitingSlot> waiting() { return state().livePreviewWaitingSlots.value(); }
  // Runs the clock on and lets the started work reach the plugin.
  void tick(int ms) {
    // The fake clock jumps by `ms` at once, while the 30 ms are real time in which the Qt event
    // loop runs the work the timers started.
    clock.advance(milliseconds(ms));
    QTest::qWait(30);
  }

  // Declaration order matters: the scoped clock refers to `clock`, the fake channel and plugin are
  // built on `engine`, and `world` takes the address of `player`. Destruction runs in reverse, so
  // each user goes before what it uses.
  core::FakeClock clock;
  core::ScopedClock scopedClock{clock};
  engine::Engine engine;
  testsupport::FakePlayerChannel channel{engine.native_messenger()};
  device::testing::FakeP2PPlugin p2p{engine};
  player_binding::AppPlayerDesktop player{"libnone.so"};
  DropSelectionWorld world{&player};
  std::shared_ptr<model::DeviceDesktop> nvr;
};

TEST_F(NvrLiveTest, ChannelsStartInOneCommandAndOnlyTheWholeStopReachesTheNvr) {
  ASSERT_TRUE(play(0b101, 0b100));
  // Worked through: channels 0 and 2 give 1 + 4 = 5 for `chns`, and the main stream for channel 2
  // alone gives 4 for `streammask`.
  EXPECT_EQ(nvrCommands(), std::vector<std::string>{R"({"live_start":{"chns":5,"streammask":4}})"});
  const auto plays = channel.callsOf("livePlay");
  ASSERT_EQ(plays.size(), 1u);
  const auto& args = std::get<EncodableList>(plays[0].arguments);
  EXPECT_EQ(args[0].LongValue(), kNvrHandle);
  EXPECT_EQ(args[2].LongValue(), 5) << "the live mask";
  const auto& cells = std::get<EncodableList>(args[1]);
  // The cell list is indexed by channel number, with a slot for the skipped channel 1 too, hence
  // at least three entries for channels 0 and 2.
  ASSERT_GE(cells.size(), 3u);
  EXPECT_NE(cells[0].LongValue(), cells[2].LongValue()) << "each channel its own cell";
  EXPECT_EQ(state().previewPos.at("NVR1").at(1), -1) << "channel 1 was not asked for";
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0b101);
  EXPECT_EQ(nvr->livePlayResolutionMaskNvr.value(), 0b100);

  // A channel that cannot play leaves both masks before the command is written.
  world.show(kNvrHandle, 30, static_cast<int>(cells[0].LongValue()), 0);
  world.show(kNvrHandle, 32, static_cast<int>(cells[2].LongValue()), 2);
  // With channel 1 offline, bit 1 drops out of both requested masks: 0b111 becomes 0b101, which is
  // written as 5 twice.
  controller().nvrPlay()._findNvrChannelModel("NVR1", 1)->onLineStatus.set(DeviceOnLineState::offline);
  p2p.clearCalls();
  ASSERT_TRUE(play(0b111, 0b111));
  EXPECT_EQ(nvrCommands(), std::vector<std::string>{R"({"live_start":{"chns":5,"streammask":5}})"});

  // One channel: the player quits it, nothing goes to the NVR.
  p2p.clearCalls();
  // The live mask goes from 0b101 to 0b1, so channel 0 keeps playing. The NVR gets no narrower
  // start command in this case.
  EXPECT_TRUE(stop(2));
  EXPECT_TRUE(nvrCommands().empty());
  const auto quits = channel.callsOf("quitLivePlay");
  ASSERT_FALSE(quits.empty());
  EXPECT_EQ(std::get<EncodableList>(quits.back().arguments)[1].LongValue(), 2) << "the target channel";
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0b1);
  // Every channel: the stop command, and the mask is emptied.
  EXPECT_TRUE(stop());
  // The log was not cleared after the single-channel stop, so a list with just this one entry also
  // shows that the earlier stop wrote nothing.
  EXPECT_EQ(nvrCommands(), std::vector<std::string>{R"({"live_stop":{}})"});
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0);
  EXPECT_FALSE(nvr->liveNvrPlayAll.value());

  // Nothing playable: false and nothing sent.
  p2p.clearCalls();
  // The host is on line but its connection stands at `password`, so being on line is not enough to
  // play.
  setHost(DeviceOnLineState::online, DeviceConnectState::password);
  EXPECT_FALSE(play(0b11, 0));
  EXPECT_TRUE(nvrCommands().empty());
}

TEST_F(NvrLiveTest, ARefusedNativeStartNarrowsTheNvrToTheChannelsStillShown) {
  ASSERT_TRUE(play(0b1, 0b1));
  world.show(kNvrHandle, 30, state().previewPos.at("NVR1").at(0), 0);
  // The NVR is told to start before the native player is asked. A refusal therefore has to be
  // taken back with a second command, or the NVR would go on sending channels that have no cell.
  channel.answer("livePlay", EncodableValue(false));
  p2p.clearCalls();
  EXPECT_FALSE(play(0b101, 0b101));
  // The first command carries the request, 0b101 = 5. The second falls back to channel 0, the one
  // with a picture, so 5 shrinks to 1 in both masks.
  EXPECT_EQ(nvrCommands(), (std::vector<std::string>{R"({"live_start":{"chns":5,"streammask":5}})",
                                                     R"({"live_start":{"chns":1,"streammask":1}})"}));
  // Nothing shown any more: the NVR is told to stop.
  LivePageSources::sync().deviceIdToVideoMapLivePlay.update([](auto& map) { map.erase("NVR1"); });
  p2p.clearCalls();
  // With the NVR's entry erased from the map of shown videos, the fallback has no channel left,
  // and a stop is written instead of a start with an empty mask.
  EXPECT_FALSE(play(0b100, 0));
  EXPECT_EQ(nvrCommands(),
            (std::vector<std::string>{R"({"live_start":{"chns":4,"streammask":0}})", R"({"live_stop":{}})"}));
}

TEST_F(NvrLiveTest, ASleepingNvrWaitsInItsCellsAndIsRestartedOnceWhenReady) {
  setHost(DeviceOnLineState::sleep, DeviceConnectState::disconnect);
  setOnline("NVR1", false);
  ASSERT_TRUE(play(0b11, 0b11)) << "waiting counts as started";
  // A snapshot taken while both channels wait. It is used again at the end of the test to put a
  // picture into the same cells, when the live map has moved on.
  auto cells = waiting();
  ASSERT_EQ(cells.size(), 2u);
  for (const auto& [position, slot] : cells) {
    EXPECT_EQ(slot.reason, LivePreviewWaitingReason::waking);
    // Slot and position map must point at each other: the slot at a cell names its channel, and
    // `previewPos` gives that cell for the channel.
    EXPECT_EQ(state().previewPos.at("NVR1").at(slot.channel), position);
  }
  // The map is ordered by cell, so this also pins channel 0 to the lowest waiting cell.
  EXPECT_EQ(cells.begin()->second.title, nvr->getName(0));
  EXPECT_TRUE(channel.callsOf("livePlay").empty());
  EXPECT_TRUE(controller().nvrWaiting().hasNvrWaitingStateTimer());
  // The live mask is recorded while the channels still wait, although the native player has not
  // been called. The later restart asks for the same two channels, 0b11 = 3.
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0b11);

  // Awake and connecting: the cells say so; no restart yet.
  setHost(DeviceOnLineState::online, DeviceConnectState::connecting);
  p2p.clearCalls();
  // The reason of a waiting cell is refreshed when the clock runs, so the changed host state shows
  // only after a tick.
  tick(1000);
  for (const auto& [position, slot] : waiting()) EXPECT_EQ(slot.reason, LivePreviewWaitingReason::connecting);
  EXPECT_TRUE(nvrCommands().empty());

  // Connected: exactly one start for both channels, and none again within 3000 ms.
  setHost(DeviceOnLineState::online, DeviceConnectState::connected);
  setOnline("NVR1", true);
  tick(1000);
  ASSERT_TRUE(device::testing::spinUntil([&] { return !nvrCommands().empty(); }));
  EXPECT_EQ(nvrCommands(), std::vector<std::string>{R"({"live_start":{"chns":3,"streammask":3}})"});
  // On the fake clock the restart came at 2000 ms. These two ticks reach 3000 and 4000, still
  // inside the pause; the next one reaches 5000, exactly 3000 ms after the restart, and since no
  // picture has arrived a second start goes out.
  tick(1000);
  tick(1000);
  EXPECT_EQ(nvrCommands().size(), 1u) << "restarts are at least 3000 ms apart";
  tick(1000);
  ASSERT_TRUE(device::testing::spinUntil([&] { return nvrCommands().size() == 2; })) << "the NVR did not deliver";

  // The pictures arrive: the waits end and the timer stops.
  for (const auto& [position, slot] : cells) world.show(kNvrHandle, 40 + slot.channel, position, slot.channel);
  EXPECT_TRUE(waiting().empty());
  EXPECT_FALSE(controller().nvrWaiting().hasNvrWaitingStateTimer());
}

TEST_F(NvrLiveTest, AWaitingChannelThatGoesOfflineOrIsStoppedGivesItsCellUp) {
  setHost(DeviceOnLineState::sleep, DeviceConnectState::disconnect);
  setOnline("NVR1", false);
  ASSERT_TRUE(play(0b11, 0));
  ASSERT_EQ(waiting().size(), 2u);
  // The cell is read now because `previewPos` turns to -1 once the channel gives it up, and the
  // texture check below still needs the index.
  const int cell1 = state().previewPos.at("NVR1").at(1);
  nvr->nvrList[1]->onLineStatus.set(DeviceOnLineState::offline);
  tick(1000);
  ASSERT_EQ(waiting().size(), 1u);
  EXPECT_EQ(waiting().begin()->second.channel, 0);
  EXPECT_EQ(state().previewPos.at("NVR1").at(1), -1);
  EXPECT_EQ(state().textureIds.value()[static_cast<size_t>(cell1)], -1);
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0b1);

  // Stopping the NVR releases the last wait; the timer stops and a new wait starts it again.
  EXPECT_TRUE(stop());
  EXPECT_TRUE(waiting().empty());
  // The timer is checked after one more tick, with no cell left waiting. The NVR is still asleep,
  // so the `play` that follows has to wait and needs the timer again.
  tick(1000);
  EXPECT_FALSE(controller().nvrWaiting().hasNvrWaitingStateTimer());
  ASSERT_TRUE(play(0b1, 0));
  EXPECT_TRUE(controller().nvrWaiting().hasNvrWaitingStateTimer());
}

TEST_F(NvrLiveTest, PlayAllHoldsSavedCellsOfASleepingNvrAsWaitingCellsAndAnOfflineChannelLosesItsReservation) {
  setHost(DeviceOnLineState::sleep, DeviceConnectState::disconnect);
  // The index is the channel and the value its cell: channel 0 is saved at cell 5 and channel 1 at
  // cell 6.
  world.save("NVR1", {5, 6});
  auto& saved = controller().savedPositions();
  // No live start is requested here. Preparing the reservations is enough to turn the saved cells
  // of a sleeping NVR into waiting ones.
  const auto order = testsupport::awaitTask(
      saved.preparePlayAllReservations({SavedPositionDevice{"NVR1", true}}, saved.playAllBatchId));
  ASSERT_TRUE(order);
  ASSERT_EQ(waiting().size(), 2u);
  EXPECT_TRUE(waiting().at(5).matches("NVR1", 0));
  EXPECT_TRUE(waiting().at(6).matches("NVR1", 1));
  EXPECT_EQ(state().previewPos.at("NVR1").at(1), 6);
  // Asserted beforehand so that the missing owner further down shows a removal and not a
  // reservation that was never made.
  ASSERT_TRUE(saved.owners.count(6));

  // Channel 1 goes offline while it waits: its cell, saved position and reservation go.
  nvr->nvrList[1]->onLineStatus.set(DeviceOnLineState::offline);
  tick(1000);
  EXPECT_EQ(waiting().count(6), 0u);
  EXPECT_EQ(saved.byDevice.at("NVR1").at(1), -1);
  EXPECT_FALSE(saved.owners.count(6));
  EXPECT_FALSE(saved.playAllReservations.count(6));
  EXPECT_TRUE(saved.owners.count(5)) << "channel 0 keeps its saved cell";
}

TEST_F(NvrLiveTest, ABrokenChannelWaitsWhileItsNvrSleepsAndIsGivenUpWhenItIsGone) {
  ASSERT_TRUE(play(0b11, 0));
  const int cell0 = state().previewPos.at("NVR1").at(0);
  const int cell1 = state().previewPos.at("NVR1").at(1);
  world.show(kNvrHandle, 30, cell0, 0);
  world.show(kNvrHandle, 31, cell1, 1);
  // Feeds the controller the event the native player would send: handle, event name, texture, a
  // zero and the channel number. A failed assertion inside leaves only the lambda, not the test.
  auto breakDown = [&](int texture, int channelNumber) {
    EncodableList items{EncodableValue(kNvrHandle), EncodableValue("livePlayBreakDown"),
                        EncodableValue(int64_t{texture}), EncodableValue(int64_t{0}),
                        EncodableValue(int64_t{channelNumber})};
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller()._onCommandListener(EncodableValue(items))));
  };
  // Channel 0's camera sleeps: its cell keeps its place and waits.
  controller().nvrPlay()._findNvrChannelModel("NVR1", 0)->onLineStatus.set(DeviceOnLineState::sleep);
  breakDown(30, 0);
  // A lost picture whose cell is kept has its texture id negated, 30 to -30, while -1 marks a free
  // cell. Code that looks for free cells must compare with -1 and not merely test for a negative
  // value.
  EXPECT_EQ(state().textureIds.value()[static_cast<size_t>(cell0)], -30);
  ASSERT_EQ(waiting().count(cell0), 1u);
  EXPECT_EQ(waiting().at(cell0).reason, LivePreviewWaitingReason::waking);
  // Channel 1 went offline: its cell is free and it leaves both masks.
  controller().nvrPlay()._findNvrChannelModel("NVR1", 1)->onLineStatus.set(DeviceOnLineState::offline);
  breakDown(31, 1);
  EXPECT_EQ(state().textureIds.value()[static_cast<size_t>(cell1)], -1);
  EXPECT_EQ(state().previewPos.at("NVR1").at(1), -1);
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0b1);
  EXPECT_EQ(waiting().count(cell1), 0u);
}

// The question in English: title, message, tick row and buttons, no Chinese left.
TEST_F(NvrLiveTest, TheMainStreamQuestionSpeaksTheUsersLanguage) {
  // The locale is static state shared by all tests in the process. Restoring it in a destructor
  // also covers an assertion that returns early.
  struct LocaleBack {
    std::optional<shell::UiLocale> saved = shell::AppTranslationService::currentLocale();
    ~LocaleBack() { shell::AppTranslationService::setCurrentLocale(saved); }
  } localeBack;
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  // Five bits set by hand are enough to raise the question; no channel has to be playing.
  nvr->livePlayMaskNvr.setValue(0b11111);
  // The task is kept and not awaited yet, because it finishes only when the dialog is answered,
  // and the clicks come from this same function.
  auto asking = controller().resolution().setNvrStreamMode(nvr, NvrStreamMode::main);
  auto* view = shownQuestion();
  ASSERT_NE(view, nullptr);
  testsupport::grabWidgetPng(view, QStringLiteral("live_nvr_main_stream_question_en"));
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("title"))->text().toStdString(), "Notice");
  EXPECT_EQ(view->findChild<QPushButton*>(QStringLiteral("cancel"))->text().toStdString(), "Cancel");
  EXPECT_EQ(view->findChild<QPushButton*>(QStringLiteral("continue"))->text().toStdString(), "Continue");
  const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
  QStringList shown;
  for (auto* label : view->findChildren<QLabel*>()) shown << label->text();
  // Searching for the abstract button class takes in the tick box as well as the two push buttons.
  for (auto* button : view->findChildren<QAbstractButton*>()) shown << button->text();
  for (const QString& text : shown) EXPECT_FALSE(text.contains(chinese)) << text.toStdString();
  view->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
  // Comparing with an optional that holds false tells a cancelled question from a task that never
  // delivered a result.
  EXPECT_EQ(testsupport::awaitTask(std::move(asking)), std::optional<bool>(false));
}

TEST_F(NvrLiveTest, FiveMainStreamsAskFirstAndTheAnswerCanBeKept) {
  nvr->livePlayMaskNvr.setValue(0b11111);
  nvr->livePlayResolutionMaskNvr.setValue(0);
  auto setMode = [&](NvrStreamMode mode) { return controller().resolution().setNvrStreamMode(nvr, mode); };

  auto asking = setMode(NvrStreamMode::main);
  auto* view = shownQuestion();
  ASSERT_NE(view, nullptr);
  testsupport::grabWidgetPng(view, QStringLiteral("live_nvr_main_stream_question"));
  view->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
  EXPECT_EQ(testsupport::awaitTask(std::move(asking)), std::optional<bool>(false));
  // Cancelling leaves the mode as it was too, so the mode must not be kept as `main` before the
  // answer is known.
  EXPECT_EQ(controller().resolution().getNvrStreamMode("NVR1"), NvrStreamMode::automatic);
  EXPECT_EQ(nvr->livePlayResolutionMaskNvr.value(), 0) << "the previous stream mask is back";
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0b11111);
  EXPECT_TRUE(nvrCommands().empty());

  asking = setMode(NvrStreamMode::main);
  view = shownQuestion();
  ASSERT_NE(view, nullptr);
  // The box is ticked before continuing, because the answer closes the dialog. The last change to
  // `main` in this test relies on that tick being remembered.
  view->findChild<QCheckBox*>(QStringLiteral("check0"))->click();
  view->findChild<QPushButton*>(QStringLiteral("continue"))->click();
  EXPECT_EQ(testsupport::awaitTask(std::move(asking)), std::optional<bool>(true));
  EXPECT_EQ(nvrCommands(), std::vector<std::string>{R"({"live_start":{"chns":31,"streammask":31}})"});
  // The closed dialog let the test application look paused, which drops sessions.
  QTest::qWait(50);
  setOnline("NVR1", true);

  // Going to the sub-stream asks nothing even with five channels: `chns` stays 31 and `streammask`
  // drops to 0.
  ASSERT_TRUE(testsupport::awaitTask(setMode(NvrStreamMode::sub)).value_or(false));
  EXPECT_EQ(nvrCommands().back(), R"({"live_start":{"chns":31,"streammask":0}})");
  ASSERT_TRUE(testsupport::awaitTask(setMode(NvrStreamMode::main)).value_or(false));
  EXPECT_EQ(shownQuestion(300), nullptr) << "\"不再提醒\" asks no more";
  // An automatic NVR in a layout of at most 14 cells runs 4 channels in the main stream.
  state().currentLayoutMode.set(LayoutMode::layout13);
  // Four channels, 0b1111 = 15, fit the automatic rule; with a fifth the same layout would choose
  // the sub-stream.
  nvr->livePlayMaskNvr.setValue(0b1111);
  ASSERT_TRUE(testsupport::awaitTask(setMode(NvrStreamMode::automatic)).value_or(false));
  EXPECT_EQ(nvrCommands().back(), R"({"live_start":{"chns":15,"streammask":15}})");
}

TEST_F(NvrLiveTest, ALayoutChangeSendsTheAutomaticResolutionToAutomaticCamerasOnThePage) {
  world.world.listCamera("CAM1", 31);
  world.world.listCamera("CAM2", 32);
  for (const char* id : {"CAM1", "CAM2"}) setOnline(id, true);
  // CAM1 shows texture 51 in cell 0 and CAM2 texture 52 in cell 1. The resolution calls below
  // address a camera by its texture id, not by its name.
  world.show(31, 51, 0, 0);
  world.show(32, 52, 1, 0);
  state().currentLayoutMode.set(LayoutMode::grid4x4);
  state().deviceIdToVideoResolution.update([](auto& map) {
    map["CAM1"] = LiveResolutionChoice::automatic;
    map["CAM2"] = LiveResolutionChoice::high;
  });
  // Two maps are kept apart: the one above holds what the user chose, this one what the stream was
  // last set to. The layout change goes by the choice, so only CAM1 qualifies.
  state().deviceIdToResolution.update([](auto& map) {
    map["CAM1"] = device::VideoResolution::general;
    map["CAM2"] = device::VideoResolution::high;
  });
  state().currentLayoutMode.set(LayoutMode::grid5x5);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller()._onCurrentLayoutModeChanged(LayoutMode::grid5x5)));
  ASSERT_TRUE(device::testing::spinUntil([&] { return !cgiOf(31).empty(); }));
  EXPECT_EQ(cgiOf(31), std::vector<std::string>{"camera_control.cgi?param=16&value=4&"});
  // An absent command cannot be waited for, so a short real delay gives a wrong one for CAM2 time
  // to reach the log.
  QTest::qWait(50);
  EXPECT_TRUE(cgiOf(32).empty()) << "a fixed choice is left alone";

  // "超清" shows as superHD but a running stream is asked for high; leaving full screen
  // restores the choice itself, and an automatic choice as general.
  auto superHd = controller().resolution().changeResolution(52, static_cast<int>(LiveResolutionChoice::superHD));
  ASSERT_TRUE(device::testing::spinUntil([&] { return cgiOf(32).size() == 1; }));
  EXPECT_EQ(cgiOf(32).back(), "camera_control.cgi?param=16&value=1&");
  EXPECT_EQ(LivePageSources::sync().getVideoControlState(0, 52)->resolution.value(), LiveResolutionChoice::superHD);
  auto restore = controller().resolution().temporaryAdjustHightResolution(52, false);
  ASSERT_TRUE(device::testing::spinUntil([&] { return cgiOf(32).size() == 2; }));
  EXPECT_EQ(cgiOf(32).back(), "camera_control.cgi?param=16&value=100&");
  auto restoreAuto = controller().resolution().temporaryAdjustHightResolution(51, false);
  EXPECT_EQ(state().deviceIdToResolution.value().at("CAM1"), device::VideoResolution::general);
  tick(6000);  // the unanswered commands give up
  // Awaiting consumes a task by moving it, so the loop goes over pointers; a braced list of the
  // tasks themselves would need copies.
  for (auto* task : {&superHd, &restore, &restoreAuto}) EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(*task)));
}

// Needs no fixture: these rules depend on their arguments alone.
TEST(LiveStreamQualityTest, RulesAndLabels) {
  struct AutoRow {
    uint64_t mask;
    LayoutMode layout;
    bool main;
  };
  // The rows sit on both sides of each limit: four channels pass and five fail in the same layout,
  // and the same four fail once the layout has 16 cells.
  for (const AutoRow& row : {AutoRow{0b1111, LayoutMode::layout13, true}, AutoRow{0b11111, LayoutMode::layout13, false},
                             AutoRow{0b1111, LayoutMode::grid4x4, false}, AutoRow{0b1, LayoutMode::single, true}}) {
    EXPECT_EQ(autoNvrMainStreamFor(row.mask, row.layout), row.main) << row.mask << " " << layoutModeText(row.layout);
  }
  using M = NvrStreamMode;
  // Several ids share a mode: 1 and 5 both mean `main`, while 4, 2 and 0 all mean `sub`. The
  // mapping therefore cannot be reversed to recover the id.
  const std::pair<int, M> modes[] = {{6, M::automatic}, {1, M::main}, {5, M::main},
                                     {4, M::sub},       {2, M::sub},  {0, M::sub}};
  for (const auto& [id, mode] : modes) EXPECT_EQ(nvrStreamModeFromResolutionId(id), mode) << id;
  using L = LiveResolutionChoice;
  EXPECT_STREQ(resolutionLabelKey(L::superHD, false), "超清");
  EXPECT_STREQ(resolutionLabelKey(L::superHD, true), "主码流");
  EXPECT_STREQ(resolutionLabelKey(L::low, true), "子码流");
  // Without a choice the label falls back to a real quality name, so the page never shows an empty
  // one.
  EXPECT_STREQ(resolutionLabelKey(L::none, false), "标清");
  EXPECT_EQ(resolutionOptionsFor(true), (std::vector<L>{L::automatic, L::high, L::general}));
  // Channel 63 uses the top bit of the mask. The number has to be printed as unsigned, since a
  // signed 64-bit value would come out as -9223372036854775808.
  EXPECT_EQ(nvrLiveStartCommand(uint64_t{1} << 63, 0), R"({"live_start":{"chns":9223372036854775808,"streammask":0}})");
}

}  // namespace
}  // namespace pages::live_logic_test
