// The live picture behind an area editor: which live texture it reuses, the scene it
// asks for after the frame, and that every scene texture it got is released again (on
// switching off, on an overtaken or late answer, going off line and closing), with a
// failed source not asked again until the switch is turned on again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "core/clock.h"
#include "core/coro.h"
#include "core/scoped_locator.h"
#include "model/view_model/device_model.h"
#include "pages/live_background/live_picture_background.h"
#include "pages/services/main_window_services.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_picture_background_test {
namespace {

using namespace std::chrono_literals;

// Answers renderScene with `nextTexture` (then one more each time), holding the answer
// while `held` is set.
class HeldPlayer final : public IPlayerControl {
 public:
  // Cleared by a test to let waiting answers go; they notice within about 5 ms, as each one polls
  // the flag.
  bool held = false;
  // Counting up makes scenes tell apart: the first answer is 900, the next 901. A value of 0 or
  // less is returned without counting, so a failure repeats until a test sets another number.
  int64_t nextTexture = 900;
  std::vector<std::vector<int64_t>> asked;  // mode, layout, source
  // Texture and source in the order of release, so a test can check that a scene is given back
  // with the source it was made from.
  std::vector<std::pair<int64_t, int64_t>> released;
  QCoro::Task<void> setCurrentMode(int) override { co_return; }
  QCoro::Task<int64_t> renderScene(int playMode, int layoutCode, int64_t source) override {
    // Noted before the hold, so a request counts as asked while its answer is still outstanding.
    // The texture number is taken only after the hold.
    asked.push_back({playMode, layoutCode, source});
    while (held) co_await core::sleepFor(5ms);
    if (nextTexture <= 0) co_return nextTexture;
    co_return nextTexture++;
  }
  QCoro::Task<void> unregisterScene(int64_t texture, int64_t source) override {
    released.emplace_back(texture, source);
    co_return;
  }
};

class LivePictureBackgroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Put into the global locator, where the lookups find it. The tests fill its maps to make
    // channels appear to play.
    sync_ = &locator_->put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>(), {}, true);
    device_->connectState.set(model::DeviceConnectState::connected);
    // The sensor is passed as a function, so a test changes sensor_ and the next redraw sees the
    // new value. The host and the player are passed as pointers and have to outlive the
    // background.
    background_ = std::make_unique<LivePictureBackground>(device_, [this] { return sensor_; }, &host_, &player_);
    // Takes the place of the editor's painting: each change is followed at once by afterRedraw(),
    // the step in which a scene is asked for. Without it no request would start by itself.
    QObject::connect(background_.get(), &LivePictureBackground::changed, [this] { background_->afterRedraw(); });
  }
  void TearDown() override { background_.reset(); }

  // Starts the switch and runs the loop for 20 ms without waiting for the task to end, since a
  // held player or an open question can keep it unfinished. Tests wait for the outcome they need
  // with waitFor().
  void turn(bool on) {
    core::launch(background_->_setPreviewBackgroundEnabled(on), "test");
    QTest::qWait(20);
  }
  // Real time, at most 3 s; false when the condition never came true.
  bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 3000); }

  testsupport::ScopedGlobalLocator locator_;
  widgets::DeviceVideoSyncService* sync_ = nullptr;
  std::shared_ptr<model::DeviceModel> device_ = std::make_shared<model::DeviceModel>("CAM1", nullptr);
  int sensor_ = 0;
  QWidget host_;
  HeldPlayer player_;
  std::unique_ptr<LivePictureBackground> background_;
};

TEST_F(LivePictureBackgroundTest, FindsTheLiveTextureToReuse) {
  const model::DeviceModel& camera = *device_;
  EXPECT_FALSE(LivePictureBackground::_findReusableTextureId(camera, 0)) << "nothing plays";
  // The position in the list is the channel and a value of 0 or less means it is not playing.
  // Channel 1 finds 2031 directly, while channel 0 holds -1 and falls back to the first one that
  // plays.
  sync_->deviceIdToVideoMapLivePlay.put("CAM1", {-1, 2031});
  EXPECT_EQ(LivePictureBackground::_findReusableTextureId(camera, 1), 2031) << "the sensor's own channel";
  EXPECT_EQ(LivePictureBackground::_findReusableTextureId(camera, 0), 2031) << "another channel of the device";
  // Index 5 in a list of two must not be read; it takes the same fallback.
  EXPECT_EQ(LivePictureBackground::_findReusableTextureId(camera, 5), 2031) << "beyond the list";
  // With nothing playing in the list, the map from texture to device is searched: 2040 belongs to
  // another device and is passed over, 2044 is this one's.
  sync_->deviceIdToVideoMapLivePlay.put("CAM1", {0, -1});
  sync_->videoToDeviceMap.put(2040, "OTHER");
  sync_->videoToDeviceMap.put(2044, "CAM1");
  EXPECT_EQ(LivePictureBackground::_findReusableTextureId(camera, 0), 2044) << "the texture map";

  model::DeviceModel channel("NVR9_2", nullptr);
  // The id as a whole has no list, so the one of NVR9 is used, where 2050 is the sole entry
  // playing.
  sync_->deviceIdToVideoMapLivePlay.put("NVR9", {0, 0, 2050});
  EXPECT_EQ(LivePictureBackground::_findReusableTextureId(channel, 0), 2050) << "the part before '_'";
  const auto target = LivePictureBackground::_previewTextureTargetFor(camera, 1);
  EXPECT_EQ(target.deviceId, "CAM1");
  EXPECT_EQ(target.channel, 1);

  // An NVR channel (the device list reports it): the NVR's list at the channel, else its
  // first playing channel.
  locator_->put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  model::DeviceModel nvrChannel("YARDCAM", nullptr);
  // Splits into the device NVR7 and channel 2. Sensor 0 is asked for below, yet the target is
  // channel 2, so the channel in the id wins over the sensor.
  nvrChannel.nvrId = "NVR7_2";
  const auto nvrTarget = LivePictureBackground::_previewTextureTargetFor(nvrChannel, 0);
  EXPECT_EQ(nvrTarget.deviceId, "NVR7");
  EXPECT_EQ(nvrTarget.channel, 2);
  // Channels 0 and 2 both play here, so getting 2062 and not 2060 shows that the own channel is
  // tried before the first playing one.
  sync_->deviceIdToVideoMapLivePlay.put("NVR7", {2060, -1, 2062});
  EXPECT_EQ(LivePictureBackground::_findReusableTextureId(nvrChannel, 0), 2062) << "the channel's own picture";
  // Channel 2 now holds 0, so the search goes through the list and stops at 2061.
  sync_->deviceIdToVideoMapLivePlay.put("NVR7", {-1, 2061, 0});
  EXPECT_EQ(LivePictureBackground::_findReusableTextureId(nvrChannel, 0), 2061) << "another channel of the NVR";
}

TEST_F(LivePictureBackgroundTest, OnAsksTheSceneAfterTheFrameAndOffReleasesIt) {
  sync_->deviceIdToVideoMapLivePlay.put("CAM1", {2031});
  turn(true);
  ASSERT_TRUE(waitFor([&] { return background_->sceneTextureId() == 900; }));
  // Mode 0, layout 0 and the reused live texture as the source.
  EXPECT_EQ(player_.asked, (std::vector<std::vector<int64_t>>{{0, 0, 2031}}));
  EXPECT_FALSE(background_->sceneCreating());
  // Redraws with the same source ask nothing more.
  background_->afterRedraw();
  // Gives a wrong second request time to show up before the count is checked.
  QTest::qWait(20);
  EXPECT_EQ(player_.asked.size(), 1u);

  // Another sensor with a picture of its own moves the scene there.
  sync_->deviceIdToVideoMapLivePlay.put("CAM1", {2031, 2032});
  sensor_ = 1;
  background_->afterRedraw();
  ASSERT_TRUE(waitFor([&] { return background_->sceneTextureId() == 901; }));
  // The old scene goes back with its old source 2031, not with the 2032 that has replaced it.
  EXPECT_EQ(player_.released, (std::vector<std::pair<int64_t, int64_t>>{{900, 2031}}));

  turn(false);
  EXPECT_FALSE(background_->enabled());
  EXPECT_FALSE(background_->sceneTextureId());
  EXPECT_EQ(player_.released.back(), (std::pair<int64_t, int64_t>{901, 2032}));
}

TEST_F(LivePictureBackgroundTest, AnAnswerForAnOvertakenRequestOrAClosedEditorIsReleasedAtOnce) {
  sync_->deviceIdToVideoMapLivePlay.put("CAM1", {2031});
  player_.held = true;
  turn(true);
  ASSERT_TRUE(waitFor([&] { return background_->sceneCreating(); }));
  // Switching off does not stop the request under way. Its answer still arrives as 900, and as
  // nobody wants it any more it has to be released instead of shown.
  turn(false);
  player_.held = false;
  ASSERT_TRUE(waitFor([&] { return !player_.released.empty(); }));
  EXPECT_EQ(player_.released, (std::vector<std::pair<int64_t, int64_t>>{{900, 2031}}));
  EXPECT_FALSE(background_->sceneTextureId());

  // Closing while a scene is being made: the texture that comes later goes at once.
  player_.held = true;
  turn(true);
  ASSERT_TRUE(waitFor([&] { return background_->sceneCreating(); }));
  // The object goes while its request is still waiting inside the player. The player is a member
  // of the fixture and lives on, so the late answer 901 can still be released through it.
  background_.reset();
  player_.held = false;
  ASSERT_TRUE(waitFor([&] { return player_.released.size() == 2; }));
  EXPECT_EQ(player_.released.back(), (std::pair<int64_t, int64_t>{901, 2031}));
}

TEST_F(LivePictureBackgroundTest, AFailedSourceIsAskedAgainOnlyAfterTheSwitchIsTurnedOnAgain) {
  sync_->deviceIdToVideoMapLivePlay.put("CAM1", {2031});
  player_.nextTexture = -1;
  turn(true);
  // Waits for both the request and its end; the count alone is already 1 while the answer is
  // outstanding.
  ASSERT_TRUE(waitFor([&] { return player_.asked.size() == 1 && !background_->sceneCreating(); }));
  background_->afterRedraw();
  QTest::qWait(30);
  EXPECT_EQ(player_.asked.size(), 1u) << "not retried while the source stays the same";
  EXPECT_FALSE(background_->sceneTextureId());
  player_.nextTexture = 950;
  // The source is 2031 as before, so only turning the switch off and on can have allowed the
  // second request.
  turn(false);
  turn(true);
  ASSERT_TRUE(waitFor([&] { return background_->sceneTextureId() == 950; }));
  EXPECT_EQ(player_.asked.size(), 2u);
}

TEST_F(LivePictureBackgroundTest, GoingOffLineTurnsTheSwitchOffAndReleasesTheScene) {
  sync_->deviceIdToVideoMapLivePlay.put("CAM1", {2031});
  turn(true);
  ASSERT_TRUE(waitFor([&] { return background_->sceneTextureId() == 900; }));
  // The on-line status alone does not end the preview while the connection holds. Only the
  // disconnect below does.
  device_->onLineStatus.set(model::DeviceOnLineState::offline);
  EXPECT_TRUE(background_->enabled()) << "still connected";
  device_->connectState.set(model::DeviceConnectState::disconnect);
  ASSERT_TRUE(waitFor([&] { return !player_.released.empty(); }));
  EXPECT_FALSE(background_->enabled());
  EXPECT_FALSE(background_->sceneTextureId());
  EXPECT_FALSE(background_->_canEnablePreviewBackground());
  // Turning it on off line says why and changes nothing.
  turn(true);
  // The request count stays at the 1 from before the loss, so the refused switch never reached the
  // player.
  EXPECT_FALSE(background_->enabled());
  EXPECT_EQ(player_.asked.size(), 1u);
}

TEST_F(LivePictureBackgroundTest, NotPlayingAsksFirstAndCancelLeavesItOff) {
  // No live texture has been entered in the maps, so there is nothing to reuse and the switch has
  // to ask before it starts.
  host_.show();
  turn(true);
  QPushButton* cancel = nullptr;
  ASSERT_TRUE(waitFor([&] {
    // The question is a window of its own, so its button is searched by object name in every
    // visible top-level window. The poll repeats until the dialog has appeared.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible())
        if (auto* button = top->findChild<QPushButton*>("cancel")) cancel = button;
    return cancel != nullptr;
  }));
  cancel->click();
  QTest::qWait(30);
  EXPECT_FALSE(background_->enabled());
  // Cancelling has to end the pending start as well, or the switch would stay stuck between off
  // and on.
  EXPECT_FALSE(background_->starting());
  EXPECT_TRUE(player_.asked.empty());
}

}  // namespace
}  // namespace pages::live_picture_background_test
