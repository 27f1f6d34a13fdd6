// NVR channels on the live page against camsim's 4-channel NVR, with the real session
// layer and the real player library under the test display: channels 0 and 2 start in
// one command with channel 2 on the main stream and both cells show pictures, stopping
// one channel sends nothing to the NVR, and stopping all sends the stop; a channel
// camera that stops sending breaks down alone and comes back without a new start.
#include <QDir>

#include "core/fake_clock.h"

#include "drop_selection_world.h"
#include "live_camsim_suite.h"
#include "live_share_fixture.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"

namespace pages::live_logic_test {
namespace {

// Starts the simulated devices once for the whole suite: NVR1 is awake with four channels, NVR2
// begins asleep with two. The tests share this world, so a test that changes a device's state
// changes it for those that run after it.
class NvrLiveCamsimTest : public LivePlayCamsimTest {
 protected:
  static void SetUpTestSuite() {
    startWorld({{{"id", "NVR1"}, {"kind", "nvr"}, {"password", "pw"}, {"channel_count", 4}},
                {{"id", "NVR2"}, {"kind", "nvr"}, {"password", "pw"}, {"channel_count", 2}, {"wake_state", "sleep"}}});
  }

  // The JSON commands camsim's NVR received, in order.
  static std::vector<std::string> nvrCommands(const std::string& device = "NVR1") {
    // The log is read afresh on each call and its order is kept, which lets the tests compare
    // sizes and look at the last entry. Entries without a device or kind fall back to an empty
    // string and are filtered out.
    std::vector<std::string> texts;
    for (const auto& entry : camsim_->readLog()) {
      if (entry.value("device", "") == device && entry.value("kind", "") == "nvr") {
        texts.push_back(entry.value("command", ""));
      }
    }
    return texts;
  }
};

TEST_F(NvrLiveCamsimTest, TwoChannelsPlayFromOneCommandAndOnlyTheWholeStopReachesTheNvr) {
  listNvrWithChannels("NVR1", 0, 4);
  auto session = connectListed("NVR1");
  ASSERT_TRUE(session);
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  auto nvr = controller.services().devices->getDModelById("NVR1");
  ASSERT_TRUE(nvr);
  // The NVR's state is set by hand on its own model. With sleep here instead, the same play call
  // only puts its channels into waiting cells, as the last test shows.
  nvr->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
  nvr->ownDevice().connectState.set(model::DeviceConnectState::connected);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().currentSynthesizedTextureId.value() > 0; }, 5000));

  // Counting first lets the wait below see only commands that this play call causes.
  const size_t before = nvrCommands().size();
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().playNvrLiveStream("NVR1", 0b101, 0b100)).value_or(false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nvrCommands().size() > before; }, 5000));
  // Both numbers are channel masks: 5 is 0b101 for channels 0 and 2, and 4 is 0b100 for channel 2
  // on the main stream.
  EXPECT_EQ(nvrCommands().back(), R"({"live_start":{"chns":5,"streammask":4}})");
  // previewPos is indexed by channel, so index 2 is channel 2's cell even though only two channels
  // play.
  const int cell0 = controller.state().previewPos.at("NVR1").at(0);
  const int cell2 = controller.state().previewPos.at("NVR1").at(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(cell0) > 1 && cell(cell2) > 1; }, 15000))
      << "LivePlayOK fills both cells: " << cell(cell0) << " " << cell(cell2);
  // The list is indexed by channel as well: it reaches up to channel 2, so it has three places
  // although channel 1 was never started.
  EXPECT_EQ(livePageSync->deviceIdToVideoMapLivePlay.find("NVR1")->size(), 3u);

  // The page's scene shows both pictures.
  {
    video_grid::VideoGridDemo demo({player_binding::DesktopPlayMode::livePlayMode, engine_->texture_source()});
    // Titles are keyed by the texture id in the cell, not by the cell's position.
    demo.titles[cell(cell0)] = QString::fromStdString(nvr->getName(0));
    demo.titles[cell(cell2)] = QString::fromStdString(nvr->getName(2));
    showFirstPage(demo);
    QTest::qWait(2500);  // pictures reach the page texture
    EXPECT_FALSE(testsupport::grabWidgetPng(&demo, QStringLiteral("live_page_nvr_channels_0_2")).isEmpty());
    const QImage page = demo.grab().toImage();
    // One row of pixels at three quarters of the cell's height is sampled every 8 pixels, and more
    // than about a quarter of the samples must be bright. A cell 320 pixels wide gives 39 samples
    // and needs at least 11 with a colour sum above 150; a black cell gives none.
    for (int position : {cell0, cell2}) {
      const QImage picture = page.copy(demo.grid()->cellAtPosition(position)->geometry());
      int bright = 0;
      for (int x = 4; x < picture.width() - 4; x += 8) {
        const QColor c = picture.pixelColor(x, picture.height() * 3 / 4);
        if (c.red() + c.green() + c.blue() > 150) ++bright;
      }
      EXPECT_GT(bright, picture.width() / 32) << "cell " << position << " shows the channel's picture";
    }
  }

  // Taken after the start, so that any command or CGI request caused by stopping a single channel
  // shows up as growth.
  const size_t started = nvrCommands().size();
  const size_t cgiStarted = cgiOf("NVR1").size();
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().stopNvrLiveStream("NVR1", 2)).value_or(false));
  // Nothing is expected to arrive, so there is no condition to wait for; the fixed pause gives an
  // unwanted command time to reach the log.
  QTest::qWait(500);
  EXPECT_EQ(nvrCommands().size(), started) << "one channel's stop sends nothing to the NVR";
  EXPECT_EQ(cgiOf("NVR1").size(), cgiStarted);
  EXPECT_GT(cell(cell0), 1) << "channel 0 keeps playing in its cell";
  // The longer pause would catch a late picture filling channel 2's cell again after its stop.
  QTest::qWait(1500);
  EXPECT_LE(cell(cell2), 0) << "channel 2's cell stays free";
  // The live mask went from 0b101 to 0b1, so only channel 0 is still counted as playing.
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0b1);

  // Without a channel number the call stops every channel, and only then does the NVR get a
  // command.
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().stopNvrLiveStream("NVR1")).value_or(false));
  const std::string stop = R"({"live_stop":{}})";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto texts = nvrCommands();
        // The search begins at the count taken earlier, so a live_stop logged before that point
        // cannot satisfy the wait.
        return std::find(texts.begin() + static_cast<std::ptrdiff_t>(started), texts.end(), stop) != texts.end();
      },
      5000))
      << "the stop of every channel";
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0);
}

// A share's approved talk to an NVR channel through the real share service: the page's
// cell names the channel, the NVR opens that channel's talk path, and the stop closes
// the channel that was opened.
TEST_F(NvrLiveCamsimTest, AnApprovedShareTalkOpensTheChannelsTalkPathAndTheStopClosesIt) {
  listNvrWithChannels("NVR1", 0, 4);
  ASSERT_TRUE(connectListed("NVR1"));
  LiveShareWorld share;
  // Set before startLivePage, so that the page already finds the share when it starts.
  world.pageShare = share.forThePage();
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  auto nvr = controller.services().devices->getDModelById("NVR1");
  ASSERT_TRUE(nvr);
  nvr->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
  nvr->ownDevice().connectState.set(model::DeviceConnectState::connected);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().currentSynthesizedTextureId.value() > 0; }, 5000));
  // The 3x3 layout shows nine cells per page. The channel's position must therefore be below 9 to
  // be on page 0, the page that is shared further down.
  controller.state().currentLayoutMode.set(LayoutMode::grid3x3);
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().playNvrLiveStream("NVR1", 0b100, 0)).value_or(false));
  const int position = controller.state().previewPos.at("NVR1").at(2);
  ASSERT_LT(position, 9) << "on the first page";
  // A texture alone is not enough here: the cell's control state must also report that it is
  // playing before the page is shared.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto control = livePageSync->getVideoControlState(0, cell(position));
    return cell(position) > 1 && control && control->isPlaying.value();
  }, 15000));

  const std::string shared = share.shareAndJoin(layoutCode(LayoutMode::grid3x3), 0);
  ASSERT_FALSE(shared.empty());
  ASSERT_EQ(share.lastTargets.size(), 1u);
  const PageShareDeviceTarget target = share.lastTargets[0];
  // The target id joins position, device and channel: with the channel in cell 0 it reads
  // 0:NVR1:2.
  EXPECT_EQ(target.targetId(), std::to_string(position) + ":NVR1:2");
  EXPECT_TRUE(target.isNvr);

  using Kind = LiveShareWorld::Kind;
  // Compares the complete command text, so a talk command with another channel or start value is
  // not counted.
  const auto count = [&](const std::string& text) {
    const auto texts = nvrCommands();
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
  };
  const std::string open = R"({"live_talk":{"start":1,"chn":2}})";
  const std::string close = R"({"live_talk":{"start":0,"chn":2}})";
  // value_or(true) makes a task that gives no result fail the check; only a real false passes.
  EXPECT_FALSE(testsupport::awaitTask(controller.sound()._switchPageShareTalkProtocol(shared, target, true))
                   .value_or(true))
      << "talk not approved yet";
  // Gives a command that should not have been sent time to reach the log before the zero count is
  // checked.
  QTest::qWait(300);
  EXPECT_EQ(count(open), 0u);

  // The test makes no further call to switch talk on: the approval alone must lead to the open
  // command.
  ASSERT_TRUE(share.approve(Kind::talk, shared, target));
  EXPECT_TRUE(QTest::qWaitFor([&] { return count(open) == 1; }, 5000));
  EXPECT_EQ(share.service->activeTalkTargetFor(shared, share.receiver.receiverId)->targetId(), target.targetId());
  ASSERT_TRUE(share.stop(Kind::talk, shared));
  EXPECT_TRUE(QTest::qWaitFor([&] { return count(close) == 1; }, 5000));
  // Checked again after the close, so that a stop which opened the talk path a second time would
  // fail.
  EXPECT_EQ(count(open), 1u);
  // camsim's talk path: opened for channel 2 (a refusal logs nothing), then closed.
  std::vector<nlohmann::json> talkPath;
  // These entries are the simulator's talk events, separate from the commands counted above. Each
  // poll reads the whole log again, so the list is cleared first; otherwise the same entries would
  // add up and reach two by themselves.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    talkPath.clear();
    for (const auto& entry : camsim_->readLog()) {
      if (entry.value("event", "") == "live_talk" && entry.value("device", "") == "NVR1") talkPath.push_back(entry);
    }
    return talkPath.size() >= 2;
  }, 5000));
  ASSERT_EQ(talkPath.size(), 2u);
  // The default of -1 matches no expected value, so an entry that lacks the field fails the check.
  EXPECT_EQ(talkPath[0].value("chn", -1), 2);
  EXPECT_EQ(talkPath[0].value("start", -1), 1);
  EXPECT_EQ(talkPath[1].value("closed", -1), 2) << "the channel that was open";
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().stopNvrLiveStream("NVR1")).value_or(false));
}

TEST_F(NvrLiveCamsimTest, AStalledChannelShowsItsBrokenCellAloneAndPlaysAgainWhenItsCameraSends) {
  listNvrWithChannels("NVR1", 0, 4);
  auto session = connectListed("NVR1");
  ASSERT_TRUE(session);
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  auto nvr = controller.services().devices->getDModelById("NVR1");
  ASSERT_TRUE(nvr);
  nvr->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
  nvr->ownDevice().connectState.set(model::DeviceConnectState::connected);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().currentSynthesizedTextureId.value() > 0; }, 5000));
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().playNvrLiveStream("NVR1", 0b11, 0)).value_or(false));
  const int cell0 = controller.state().previewPos.at("NVR1").at(0);
  const int cell1 = controller.state().previewPos.at("NVR1").at(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(cell0) > 1 && cell(cell1) > 1; }, 15000));
  // Both texture ids are kept: the moving one must stay the same throughout, and the stalled one
  // is needed to recognise the broken cell.
  const int moving = cell(cell0);
  const int stalled = cell(cell1);
  const size_t commands = nvrCommands().size();

  // NVR1_1 names the camera behind channel 1, so channel 0 keeps receiving pictures.
  ASSERT_TRUE(camsim_->control({{"cmd", "stall_media"}, {"device", "NVR1_1"}, {"state", "stall"}}));
  // A broken cell holds its old texture id negated: if channel 1 played as texture 7, the cell now
  // reads -7. That keeps the cell taken and tells which texture broke.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(cell1) == -stalled; }, 16000)) << "the broken cell keeps its place";
  EXPECT_EQ(cell(cell0), moving) << "the other channel plays on";
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0b11) << "the channel stays in the live mask";

  ASSERT_TRUE(camsim_->control({{"cmd", "stall_media"}, {"device", "NVR1_1"}, {"state", "resume"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(cell1) > 1; }, 10000)) << "its next picture fills the cell again";
  // The cell recovers with a new texture id; the old one does not simply get its sign back.
  EXPECT_NE(cell(cell1), stalled);
  EXPECT_EQ(cell(cell0), moving);
  // The count from before the stall still holds, so neither a start nor any other command went to
  // the NVR during the breakdown and recovery.
  EXPECT_EQ(nvrCommands().size(), commands) << "the NVR's stream was not started again";
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().stopNvrLiveStream("NVR1")).value_or(false));
}

TEST_F(NvrLiveCamsimTest, ASleepingNvrWaitsAndStartsOnceAfterItWakesAndConnects) {
  core::FakeClock clock;
  // Installed before the page starts, so the page's checks run on this clock and move on only when
  // the test advances it. The qWaitFor calls still wait in real time.
  core::ScopedClock scoped(clock);
  listNvrWithChannels("NVR2", 0, 2);
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  auto nvr = controller.services().devices->getDModelById("NVR2");
  ASSERT_TRUE(nvr);
  nvr->ownDevice().onLineStatus.set(model::DeviceOnLineState::sleep);
  // The call reports success although nothing plays yet: both channels are accepted and held in
  // waiting cells.
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().playNvrLiveStream("NVR2", 0b11, 0)).value_or(false));
  const auto waiting = controller.state().livePreviewWaitingSlots.value();
  ASSERT_EQ(waiting.size(), 2u);
  for (const auto& [position, slot] : waiting) EXPECT_EQ(slot.reason, LivePreviewWaitingReason::waking);

  // Woken and connected (the device list marks the NVR on line once its session is up).
  ASSERT_TRUE(camsim_->control({{"cmd", "set_wake_state"}, {"device", "NVR2"}, {"state", "online"}}));
  ASSERT_TRUE(connectListed("NVR2"));
  nvr->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
  nvr->ownDevice().connectState.set(model::DeviceConnectState::connected);
  auto starts = [] {
    const auto texts = nvrCommands("NVR2");
    // Matches the beginning of the text only, so a start with any channel or stream mask is
    // counted.
    return std::count_if(texts.begin(), texts.end(),
                         [](const std::string& text) { return text.rfind("{\"live_start\"", 0) == 0; });
  };
  // Taken just before the clock moves, so the one start expected below must come from the check
  // that follows the advance.
  const auto before = starts();
  clock.advance(std::chrono::milliseconds(1000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return starts() > before; }, 5000)) << "the restart after the next check";
  EXPECT_EQ(nvrCommands("NVR2").back(), R"({"live_start":{"chns":3,"streammask":3}})");
  // Two more steps bring the clock to 3000 ms. The real pause after each one lets the event loop
  // run whatever the step made due, so a repeated start would reach the log before the final
  // count.
  for (int second = 0; second < 2; ++second) {
    clock.advance(std::chrono::milliseconds(1000));
    QTest::qWait(300);
  }
  EXPECT_EQ(starts(), before + 1) << "exactly one start within 3000 ms";
}

}  // namespace
}  // namespace pages::live_logic_test
