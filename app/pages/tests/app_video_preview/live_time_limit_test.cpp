// The live time limit and the reconnect rules on a fake native player and a fake
// clock: which devices are limited, charging and pausing, a restarted channel taking
// back its timed-out cell, a continue whose cell changed meanwhile, the play-all
// connection queue, reconnect refusals and the close ending the tick.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <chrono>

#include "await_task.h"
#include "core/coro.h"
#include "core/fake_clock.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "live_logic_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "model_list_device_provider.h"
#include "pages/app_video_preview/live_reconnect.h"
#include "pages/app_video_preview/live_time_limit.h"
#include "placement_fixture.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using namespace std::chrono_literals;
using engine::EncodableList;
using engine::EncodableValue;
using model::DeviceConnectState;

TEST(LiveTimeLimitRulesTest, SimCardsAndUnchargedLowPowerDevicesAreLimited) {
  struct Row {
    const char* name;
    std::optional<std::string> ccid, vsim, imei;
    std::optional<bool> lowPower, charging;
    bool limited;
  };
  const std::vector<Row> rows = {
      {"ICCID only", "8986", {}, {}, {}, {}, true},
      {"virtual SIM", {}, "v1", {}, {}, {}, true},
      {"IMEI", {}, {}, "3520", {}, {}, true},
      {"empty SIM texts", "", "", "", {}, {}, false},
      {"low power, not charging", {}, {}, {}, true, false, true},
      {"low power, charging unknown", {}, {}, {}, true, {}, false},
      {"low power, charging", {}, {}, {}, true, true, false},
      {"mains camera", {}, {}, {}, false, false, false},
  };
  for (const Row& row : rows) {
    model::DeviceModel device("D", nullptr);
    device.simCardCcid.set(row.ccid);
    device.simCardVsim.set(row.vsim);
    device.simCardImei.set(row.imei);
    device.isSupportLowPower.set(row.lowPower);
    device.isCharge.set(row.charging);
    EXPECT_EQ(shouldLimitLivePreviewTime(device), row.limited) << row.name;
  }
}

TEST(DeferredPlayAllConnectionsTest, FourAtOnceInOrderWithoutRepeatsOrOldBatches) {
  DeferredPlayAllConnections queue;
  for (const char* id : {"A", "B", "C", "D", "E", "F"}) queue.schedule(id, 1);
  queue.schedule("B", 1);  // already waiting: keeps its place
  std::vector<std::string> taken;
  while (auto next = queue.takeNext(1)) taken.push_back(*next);
  EXPECT_EQ(taken, (std::vector<std::string>{"A", "B", "C", "D"}));
  queue.schedule("A", 1);  // being connected: not queued again
  queue.finish("A");
  EXPECT_EQ(queue.takeNext(1), "E");
  EXPECT_EQ(queue.takeNext(1), std::nullopt) << "four are being connected";
  queue.finish("B");
  queue.schedule("G", 2);
  EXPECT_EQ(queue.takeNext(2), "G") << "F of the old batch is dropped on the way";
  EXPECT_EQ(queue.pendingCount(), 0u);
}

using FakePlayer = placement_test::PlayerOnFakeChannel;

// Counts the connects the live page asks for; the connection state stays as it is.
class CountingProvider final : public model::testing::ModelListDeviceProvider {
 public:
  QCoro::Task<DeviceConnectState> connectDevice(model::ModelPtr model, bool wake) override {
    connects.push_back(model->id + (wake ? " wake" : ""));
    co_return model->connectState.value();
  }
  std::vector<std::string> connects;
};

class LiveTimeLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* method : {"initialOBS", "setPause", "quitLivePlay", "releaseVideoSourceAtPosition"}) {
      fake.channel.answer(method, EncodableValue(true));
    }
    ASSERT_TRUE(testsupport::awaitTask(fake.player.initialOBS("/app", 1.0, "", "P", 64, 16, 16)));
    core::Locator::global().put<model::IDeviceProvider>(provider);
    world.listCamera("SIM1", 1001);
    controller = &world.makeController(&fake.player);
    device().simCardCcid.set(std::string("8986"));
  }
  model::DeviceModel& device() { return controller->services().devices->getDModelById("SIM1")->ownDevice(); }
  void livePlayOk(int texture, int position) {
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller->_onCommandListener(EncodableValue(
        EncodableList{int64_t{1001}, "LivePlayOK", int64_t{texture}, int64_t{position}, int64_t{0}}))));
  }
  int cell(int position) const { return controller->state().textureIds.value()[static_cast<size_t>(position)]; }
  std::optional<int> countdownAt(int position) const {
    const auto& map = controller->state().livePreviewTimedOut.value();
    const auto found = map.find(position);
    return found == map.end() ? std::nullopt : std::optional<int>(found->second);
  }
  std::optional<int> secondsLeft() const {
    const auto& map = controller->state().simTimedTimes;
    const auto found = map.find("SIM1");
    return found == map.end() ? std::nullopt : std::optional<int>(found->second);
  }
  void timeOutAtCell2() {
    livePlayOk(5, 2);
    controller->timeLimit().startTimedTimer();
    clock.advance(600s);
    ASSERT_EQ(cell(2), -5);
  }

  core::FakeClock clock;
  core::ScopedClock scoped{clock};
  LiveLogicWorld world;
  FakePlayer fake;
  std::shared_ptr<CountingProvider> provider = std::make_shared<CountingProvider>();
  AppVideoPreviewLogic* controller = nullptr;
};

TEST_F(LiveTimeLimitTest, ChargingDropsTheCounterPausingKeepsCountingAndResumingRestoresTheLimit) {
  device().simCardCcid.set(std::nullopt);
  device().isSupportLowPower.set(true);
  device().isCharge.set(false);
  livePlayOk(5, 2);
  controller->timeLimit().startTimedTimer();
  clock.advance(595s);
  EXPECT_EQ(countdownAt(2), 5);

  device().isCharge.set(true);
  clock.advance(1s);
  EXPECT_EQ(secondsLeft(), std::nullopt) << "a charging device loses its counter";
  EXPECT_EQ(countdownAt(2), std::nullopt) << "and its countdown";
  device().isCharge.set(false);
  clock.advance(1s);
  EXPECT_EQ(secondsLeft(), 599) << "limited again, it starts from the full limit";

  ASSERT_TRUE(testsupport::awaitTask(controller->reconnect().switchPause("SIM1", true)).value_or(false));
  clock.advance(10s);
  EXPECT_EQ(secondsLeft(), 589) << "a paused device keeps its picture and keeps counting";
  ASSERT_TRUE(testsupport::awaitTask(controller->reconnect().switchPause("SIM1", false)).value_or(false));
  EXPECT_EQ(secondsLeft(), 600) << "resuming restores the full limit";
  const auto pauses = fake.channel.callsOf("setPause");
  ASSERT_EQ(pauses.size(), 2u);
  const auto& first = std::get<EncodableList>(pauses[0].arguments);
  EXPECT_EQ(first[0].LongValue(), 1001);
  EXPECT_EQ(first[3].LongValue(), -1) << "every channel";
  EXPECT_FALSE(testsupport::awaitTask(controller->reconnect().switchPause("NOPE", true)).value_or(true))
      << "unknown device";
}

TEST_F(LiveTimeLimitTest, TheTimeOutStopsOnceAndANewTextureOfTheChannelTakesBackItsCell) {
  timeOutAtCell2();
  EXPECT_TRUE(controller->timeLimit().isTimedOutStopping("SIM1"));
  clock.advance(600s);  // the device shows nothing: no second time-out
  clock.advance(20ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.channel.callsOf("quitLivePlay").empty(); }, 3000));
  const auto quits = fake.channel.callsOf("quitLivePlay");
  ASSERT_EQ(quits.size(), 1u);
  EXPECT_EQ(std::get<EncodableList>(quits[0].arguments)[2].LongValue(), -1) << "the time-limit quit code";
  EXPECT_EQ(std::get<EncodableList>(fake.channel.callsOf("setPause")[0].arguments)[2], EncodableValue(true))
      << "paused before the stop";
  EXPECT_EQ(cell(2), -5);

  // The player reports the restarted channel at another position: it goes into the
  // timed-out cell.
  livePlayOk(7, 6);
  EXPECT_EQ(cell(2), 7);
  EXPECT_EQ(cell(6), -1);
  EXPECT_TRUE(controller->state().livePreviewTimedOutSlots.value().empty());
  EXPECT_TRUE(controller->state().livePreviewTimedOutTextureMap.value().empty());
  EXPECT_EQ(controller->state().previewPos.at("SIM1").at(0), 2);
}

TEST_F(LiveTimeLimitTest, ContinuingAnswersFalseWithoutASlotOrWhenTheCellChangedMeanwhile) {
  EXPECT_FALSE(testsupport::awaitTask(controller->timeLimit().continueTimedOutLivePlay(2)).value_or(true)) << "no slot";
  timeOutAtCell2();
  std::optional<bool> answer;
  auto continuing = [](AppVideoPreviewLogic* page, std::optional<bool>* out) -> QCoro::Task<void> {
    auto task = page->timeLimit().continueTimedOutLivePlay(2);
    *out = co_await std::move(task);
  };
  core::launch(continuing(controller, &answer), "continue");
  EXPECT_FALSE(answer) << "it waits for the time-out stop";
  controller->state().livePreviewTimedOutSlots.update(
      [](auto& records) { records[2] = LivePreviewTimedOutSlot{"OTHER", 0, 9, ""}; });
  clock.advance(20ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 3000));
  EXPECT_FALSE(*answer);
  EXPECT_TRUE(provider->connects.empty()) << "nothing was started";
}

TEST_F(LiveTimeLimitTest, ReconnectsSkipWrongPasswordsAndARestartGivesUpWhileTheOldCellStillPlays) {
  auto entry = controller->services().devices->getDModelById("SIM1");
  device().connectState.set(DeviceConnectState::password);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller->reconnect()._requestLiveReconnect(entry)));
  EXPECT_TRUE(controller->reconnect().pendingLiveReconnectDeviceIds().empty());
  EXPECT_TRUE(provider->connects.empty()) << "a wrong password is not reconnected";

  // Its disconnected task (registered on the way) asks for the reconnect.
  device().connectState.set(DeviceConnectState::disconnect);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !provider->connects.empty(); }, 2000));
  EXPECT_EQ(provider->connects, (std::vector<std::string>{"SIM1 wake"}));
  EXPECT_TRUE(controller->reconnect().pendingLiveReconnectDeviceIds().contains("SIM1"))
      << "pending until it is connected";
  EXPECT_EQ(entry->tasks().connected.size(), 1u);
  EXPECT_EQ(entry->tasks().disconnected.size(), 1u);

  // Connected, but its old cell still shows a texture: the restart waits 2 s and gives up.
  livePlayOk(5, 2);
  device().onLineStatus.set(model::DeviceOnLineState::online);
  device().connectState.set(DeviceConnectState::connected);  // its connected task starts the restart
  bool ended = false;
  auto restarting = [](AppVideoPreviewLogic* page, bool* done) -> QCoro::Task<void> {
    auto task = page->reconnect()._restartLivePlayAfterConnection("SIM1");
    co_await std::move(task);
    *done = true;
  };
  core::launch(restarting(controller, &ended), "restart");
  clock.advance(1900ms);
  EXPECT_FALSE(ended);
  clock.advance(200ms);
  EXPECT_TRUE(ended) << "joined the running restart";
  EXPECT_TRUE(controller->reconnect().pendingLiveReconnectDeviceIds().contains("SIM1")) << "it stays pending";
  EXPECT_TRUE(fake.channel.callsOf("livePlay").empty()) << "nothing was started";

  // The close ends the tick and drops the pending work.
  controller->timeLimit().startTimedTimer();
  ASSERT_TRUE(controller->timeLimit().timedTimerActive());
  controller->onClose();
  EXPECT_FALSE(controller->timeLimit().timedTimerActive());
  EXPECT_TRUE(controller->reconnect().pendingLiveReconnectDeviceIds().empty());
  clock.advance(5s);
  EXPECT_TRUE(fake.channel.callsOf("livePlay").empty());
}

}  // namespace
}  // namespace pages::live_logic_test
