// The reconnect part alone over a state of its own and a recording live play: play all
// starts each connected camera and stops a start again when a newer batch (stop all)
// began while it ran; stop all stops every listed device and ends the time-limit tick;
// a camera that is not connected is started once its connection is back; a camera that
// does not come back is tried again and again with its back-off on the fake clock while
// its cell shows that it reconnects.
#include <gtest/gtest.h>
#include <QTest>

#include "await_task.h"
#include "core/coro.h"
#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/parts/control_joystick_logic.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_row_selection.h"
#include "pages/app_video_preview/parts/live_time_limit_logic.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "model_list_device_provider.h"
#include "placement_fixture.h"
#include "shortened_durations.h"
#include "platform/shared_reply.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using Calls = std::vector<std::string>;
using model::DeviceConnectState;

// Each call becomes one string in the order it arrived, so comparing the whole vector checks the
// order and the arguments and also shows that no further call was made.
class RecordingReconnectPlay final : public LiveReconnectPlay {
 public:
  // Public, so that a test can clear it between phases and compare only what the next phase
  // caused.
  Calls calls;
  // Set, a camera start waits for it.
  std::shared_ptr<platform::SharedReply<bool>> gate;
  QCoro::Task<bool> startCamera(std::string deviceId, bool automaticReconnect) override {
    // Recorded before the wait below, so a test can see that a start was entered while it is still
    // held.
    calls.push_back("start " + deviceId + (automaticReconnect ? " reconnect" : ""));
    // The local copy keeps the reply alive while the coroutine is suspended, even if a test resets
    // the gate meanwhile. The reply's value is ignored: a held start still reports success.
    if (auto held = gate) (void)co_await platform::SharedReply<bool>::wait(held);
    co_return true;
  }
  QCoro::Task<bool> restartReconnectedNvrChannels(std::string deviceId, uint64_t, uint64_t) override {
    calls.push_back("restart nvr " + deviceId);
    co_return true;
  }
  QCoro::Task<void> stopCamera(std::string deviceId) override {
    calls.push_back("stop " + deviceId);
    co_return;
  }
  QCoro::Task<void> switchNvrPlayAll(std::shared_ptr<model::DeviceDesktop> nvr, bool on) override {
    // The id is read from the device itself, and the on or off suffix keeps the two directions
    // apart in the record.
    calls.push_back("nvr play all " + nvr->ownDevice().id + (on ? " on" : " off"));
    co_return;
  }
  QCoro::Task<void> stopAllDevices(std::vector<std::shared_ptr<model::DeviceDesktop>> devices) override {
    // Only the number of devices is kept, so a test sees that the whole list was passed but not
    // which devices were in it.
    calls.push_back("stop all " + std::to_string(devices.size()));
    co_return;
  }
};

// Satisfies the time-limit logic without recording anything. Its calls never show up in the record
// of the reconnect play, so the expected vectors hold reconnect calls alone.
class IdleTimeLimitPlay final : public LiveTimeLimitPlay {
 public:
  QCoro::Task<bool> pauseTimedOutDevice(std::string) override { co_return true; }
  QCoro::Task<void> stopTimedOutDevice(std::string) override { co_return; }
  QCoro::Task<bool> replayCamera(std::string) override { co_return true; }
  QCoro::Task<bool> replayNvrChannels(std::string, uint64_t, uint64_t) override { co_return true; }
  void syncNvrPlayAll(model::DeviceDesktop&) override {}
};

class NoRowSelection final : public LiveRowSelection {
 public:
  void syncSelectItems(std::shared_ptr<model::DeviceModel>, int, bool, std::optional<int>) override {}
  void syncSelectSubItems(std::shared_ptr<model::DeviceDesktop>, int, int, bool, std::optional<int>) override {}
};

// Puts the device into its starting state before any logic has seen it, so a test begins from a
// state and not from a change of state.
std::shared_ptr<model::DeviceDesktop> reconnectingCamera(const std::string& id, DeviceConnectState state) {
  auto entry = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>(id, nullptr));
  entry->ownDevice().connectState.set(state);
  return entry;
}

class TwoCameras final : public LiveDeviceDirectory {
 public:
  // The order matters: the tests reach CAM2 as entries[1] and rely on it starting out not
  // connected, while CAM1 can be started at once.
  std::vector<std::shared_ptr<model::DeviceDesktop>> entries{reconnectingCamera("CAM1", DeviceConnectState::connected),
                                                             reconnectingCamera("CAM2", DeviceConnectState::disconnect)};
  std::vector<std::shared_ptr<model::DeviceDesktop>> desktopDevices() override { return entries; }
  // Compares the ids one by one and returns null for an id that is not listed.
  std::shared_ptr<model::DeviceDesktop> getDModelById(const std::string& id) override {
    for (const auto& entry : entries) {
      if (entry->ownDevice().id == id) return entry;
    }
    return nullptr;
  }
};

// Members are built in the order they are declared and destroyed in reverse. The logic under test
// comes last because it is built from the ones above it; a new dependency has to be declared
// before it.
class LiveReconnectPartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    locator->put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>(), {}, true);
    // A fatal failure while opening ends SetUp here, and gtest then does not run the test body.
    ASSERT_NO_FATAL_FAILURE(player.open());
  }

  testsupport::ScopedGlobalLocator locator;
  placement_test::PlacementWorld world;
  AppVideoPreviewState state{world.sources, nullptr};
  placement_test::PlayerOnFakeChannel player;
  TwoCameras devices;
  NoLiveExtensionWindows extensions;
  IdleTimeLimitPlay limitPlay;
  LiveTimeLimitLogic limit{LiveTimeLimitNeeds{state, player.player, devices, limitPlay}};
  ControlJoystickLogic joystick{state};
  NoRowSelection rows;
  LivePtzTargets ptz{LivePtzTargetsNeeds{state, joystick, devices, nullptr, rows}};
  RecordingReconnectPlay play;
  LiveReconnectLogic reconnect{
      LiveReconnectNeeds{state, player.player, devices, extensions, world.saved, world.allocator, limit, ptz, play}};
};

TEST_F(LiveReconnectPartTest, AStartOvertakenByStopAllIsStoppedAgainAndAWaitingCameraStartsOnceConnected) {
  play.gate = std::make_shared<platform::SharedReply<bool>>();
  // Launched and not awaited, because the start stays held until this same test sets the gate
  // further down.
  core::launch(reconnect.switchAllLivePlay(true), "play all");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !play.calls.empty(); }, 2000));
  EXPECT_EQ(play.calls, (Calls{"start CAM1"})) << "the connected camera starts first";

  // Started by hand so that the tick is running when stop all comes; otherwise the check that it
  // has ended would hold without proving anything.
  limit.startTimedTimer();
  // This second batch runs to its end while the first is still suspended inside the start of CAM1.
  ASSERT_TRUE(testsupport::awaitTaskVoid(reconnect.switchAllLivePlay(false)));
  EXPECT_FALSE(limit.timedTimerActive()) << "stop all ends the tick";
  play.gate->set(true);  // the first batch's start ends after the stop
  ASSERT_TRUE(QTest::qWaitFor([&] { return play.calls.size() == 3; }, 2000));
  EXPECT_EQ(play.calls, (Calls{"start CAM1", "stop all 2", "stop CAM1"}))
      << "the overtaken start is stopped, and its batch starts nothing more";
  // Play all and stop all both take a number from the same count: the start was 1, the stop 2.
  // That difference tells the held start that it was overtaken.
  EXPECT_EQ(reconnect.playAllBatchId(), 2);

  play.gate.reset();
  play.calls.clear();
  // The awaited call returns although CAM2 is still not connected, so the wait for its connection
  // goes on outside this task.
  ASSERT_TRUE(testsupport::awaitTaskVoid(reconnect.switchAllLivePlay(true)));
  EXPECT_EQ(play.calls, (Calls{"start CAM1"})) << "the camera that is not connected waits";
  // Changing the state is the only signal given; the test makes no further call into the logic.
  devices.entries[1]->ownDevice().connectState.set(DeviceConnectState::connected);
  ASSERT_TRUE(QTest::qWaitFor([&] { return play.calls.size() == 2; }, 2000));
  EXPECT_EQ(play.calls, (Calls{"start CAM1", "start CAM2"}));
  EXPECT_EQ(reconnect.backgroundConnectionCount(), 0u);

  reconnect.close();
  play.calls.clear();
  ASSERT_TRUE(testsupport::awaitTaskVoid(reconnect.switchAllLivePlay(true)));
  EXPECT_TRUE(play.calls.empty()) << "a closed part starts nothing";
}

// A device provider whose connects fail until the device is back, at the moments of
// the fake clock they were asked.
class ComingBackProvider final : public model::testing::ModelListDeviceProvider {
 public:
  explicit ComingBackProvider(core::FakeClock& clock) : clock_(clock) {}
  // Notes the time first, then writes the outcome to the device and returns that same state, so an
  // observer of the device and the caller see the same result.
  QCoro::Task<DeviceConnectState> connectDevice(model::ModelPtr device, bool) override {
    connects.push_back(clock_.monotonic());
    device->connectState.set(back ? DeviceConnectState::connected : DeviceConnectState::offline);
    co_return device->connectState.value();
  }
  bool back = false;
  std::vector<std::chrono::milliseconds> connects;

 private:
  core::FakeClock& clock_;
};

// The reconnect part with that provider on the fake clock.
class LiveReconnectAttemptsTest : public LiveReconnectPartTest {
 protected:
  void SetUp() override {
    // The base part runs first, so its service and the open player are in place before the
    // provider is registered.
    LiveReconnectPartTest::SetUp();
    locator->put<model::IDeviceProvider>(provider);
  }
  core::FakeClock clock;
  core::ScopedClock scoped{clock};
  std::shared_ptr<ComingBackProvider> provider = std::make_shared<ComingBackProvider>(clock);
};

TEST_F(LiveReconnectAttemptsTest, ACameraThatDoesNotComeBackIsTriedWithItsBackOffUntilItPlaysAgain) {
  using namespace std::chrono_literals;
  auto entry = devices.entries[1];  // CAM2, disconnected
  // Its broken cell keeps its place.
  state.cells.disconnectedSlots[4] = DisconnectedMainLiveSlot{"CAM2", 0, 77};
  // The cell holds the 77 of the slot above with its sign turned; the two entries have to match.
  state.textureIds.update([](auto& ids) { ids[4] = -77; });

  const auto start = clock.monotonic();
  core::launch(reconnect._requestLiveReconnect(entry), "reconnect");
  ASSERT_TRUE(QTest::qWaitFor([&] { return provider->connects.size() == 1; }, 2000));
  EXPECT_TRUE(state.liveReconnectingSlots.value().contains(4)) << "the cell shows that it reconnects";
  EXPECT_EQ(state.liveReconnectingSlots.value().at(4).deviceId, "CAM2");
  // The waits grow 1, 2, 4, 8 s and stay at the longest.
  for (int second = 0; second < 24; ++second) {
    // One second at a time, with events handled in between, because a connect notes the clock's
    // time when it runs. A single jump of 24 s could give several attempts the same late moment.
    clock.advance(1s);
    QCoreApplication::processEvents();
  }
  std::vector<int64_t> at;
  for (const auto& moment : provider->connects) at.push_back((moment - start).count() / 1000);
  // The sums of the waits: 0, then 0+1=1, 1+2=3, 3+4=7, 7+8=15 and 15+8=23. The next one would be
  // due at 31, after the loop has ended.
  EXPECT_EQ(at, (std::vector<int64_t>{0, 1, 3, 7, 15, 23}));
  EXPECT_TRUE(play.calls.empty()) << "nothing starts while the device is away";
  EXPECT_TRUE(reconnect.isReconnectPending("CAM2"));

  // The retry of the cell tries at once; the device is back and plays in its cell.
  provider->back = true;
  const size_t before = provider->connects.size();
  core::launch(reconnect.retryLiveReconnectNow(4), "retry");
  // Checked without moving the clock or handling events, so this cannot be the scheduled attempt
  // coming due.
  EXPECT_EQ(provider->connects.size(), before + 1) << "at once";
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // The clock moves inside the condition because the steps after the connect may wait on fake
    // time, while the 3000 ms limit of qWaitFor is real time.
    clock.advance(100ms);
    return !play.calls.empty();
  }, 3000));
  EXPECT_EQ(play.calls, (Calls{"start CAM2 reconnect"}));
  // Two states end at different moments: the attempts end with the successful start, the mark on
  // the cell only with the first picture.
  EXPECT_FALSE(reconnect.isReconnectPending("CAM2"));
  EXPECT_TRUE(state.liveReconnectingSlots.value().contains(4)) << "until its first picture";
  // The recording play delivers no picture, so the test reports it itself.
  reconnect.noteLivePicture("CAM2");
  EXPECT_TRUE(state.liveReconnectingSlots.value().empty());
  // Has to be an ASSERT, since the next line dereferences the result.
  ASSERT_TRUE(reconnect.lastRecovery("CAM2"));
  // Six attempts on the schedule plus the retry by hand.
  EXPECT_EQ(reconnect.lastRecovery("CAM2")->made, 7);
  // Longer than the longest wait of 8 s, so an attempt left on the schedule would come due here.
  clock.advance(30s);
  QCoreApplication::processEvents();
  EXPECT_EQ(provider->connects.size(), before + 1) << "no attempt after the return";
}

TEST_F(LiveReconnectAttemptsTest, AStopEndsTheAttemptsAndARefusingStateIsNotTriedAgain) {
  using namespace std::chrono_literals;
  ASSERT_TRUE(testsupport::awaitTaskVoid(reconnect._requestLiveReconnect(devices.entries[1])));
  ASSERT_EQ(provider->connects.size(), 1u);
  EXPECT_TRUE(reconnect.isReconnectAttemptScheduled("CAM2"));
  reconnect.forgetReconnect("CAM2");  // the user stopped it
  EXPECT_FALSE(reconnect.isReconnectAttemptScheduled("CAM2"));
  // After one attempt the next wait is 1 s, so 20 s would bring out several attempts if the
  // schedule were still there.
  clock.advance(20s);
  QCoreApplication::processEvents();
  EXPECT_EQ(provider->connects.size(), 1u);

  // A new request after the stop tries at once again, which makes the second connect counted
  // below.
  ASSERT_TRUE(testsupport::awaitTaskVoid(reconnect._requestLiveReconnect(devices.entries[1])));
  // Set while the next attempt is already scheduled, so the refusal has to take effect between two
  // attempts.
  devices.entries[1]->ownDevice().connectState.set(DeviceConnectState::password);
  clock.advance(20s);
  QCoreApplication::processEvents();
  EXPECT_EQ(provider->connects.size(), 2u) << "a wrong password ends the attempts";
  EXPECT_FALSE(reconnect.isReconnectPending("CAM2"));
}

TEST(LiveReconnectBackOffTest, NothingFirstThenDoublingUpToTheLongest) {
  using namespace std::chrono_literals;
  testsupport::ShortenedDurations times(nlohmann::json{{"liveReconnectFirstWaitMs", 500}, {"liveReconnectLongestWaitMs", 3000}});
  LiveReconnectBackOff backOff;
  std::vector<int64_t> waits;
  for (int attempt = 0; attempt < 6; ++attempt) {
    // The wait is read before the attempt is noted, which is why the first value is 0.
    waits.push_back(backOff.waitBeforeNext("CAM").count());
    backOff.noteAttempt("CAM");
  }
  // Doubling gives 500, 1000 and 2000; the next would be 4000 and is held at the longest wait of
  // 3000.
  EXPECT_EQ(waits, (std::vector<int64_t>{0, 500, 1000, 2000, 3000, 3000}));
  EXPECT_EQ(backOff.waitBeforeNext("OTHER").count(), 0) << "counted per device";
  backOff.forget("CAM");
  EXPECT_EQ(backOff.waitBeforeNext("CAM").count(), 0);
}

}  // namespace
}  // namespace pages::live_logic_test
