// The periodic refresh loop on the fake clock and the NVR heartbeat handling.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include "core/fake_clock.h"
#include "device/device_event_bus.h"
#include "device_list_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "stores/device_manager.h"

namespace widgets::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Counts status queries in the settings log. The timing tests list a single device, so each
// refresh adds one.
class DeviceListRefreshTest : public DeviceListTest {
 protected:
  size_t statusReads() const { return std::count(settings_->calls.begin(), settings_->calls.end(), "getStatus"); }
};

TEST_F(DeviceListRefreshTest, FirstRefreshTenSecondsAfterConstructionThenEvery120Seconds) {
  // The running flag is static and shared by all controllers; a loop left over from another test
  // would spoil the timings below.
  ASSERT_FALSE(AppDeviceLogic::refreshLoopRunning());
  auto cam = camera("R1");
  cam->connectState.set(model::DeviceConnectState::connected);
  auto& logic = putLogic();
  logic.state().devices.assign({cam});
  // The counter starts 110 into a period of 120, which puts the first refresh 10 seconds away.
  EXPECT_EQ(logic.state().refreshTime.value(), 110);
  EXPECT_TRUE(AppDeviceLogic::refreshLoopRunning());

  // Brackets the first refresh: none after 9.8 s, one after 10.2 s, when the counter is back at 0.
  advance(milliseconds(9800));
  EXPECT_EQ(statusReads(), 0u);
  advance(milliseconds(400));
  EXPECT_EQ(statusReads(), 1u);
  EXPECT_EQ(logic.state().refreshTime.value(), 0);
  // The clock now stands at 129.2 s, just short of the second refresh due at about 130 s; the next
  // step takes it to 130.4 s.
  advance(seconds(119));
  EXPECT_EQ(statusReads(), 1u);
  advance(milliseconds(1200));
  EXPECT_EQ(statusReads(), 2u);
}

// A loop whose clock was replaced never wakes again: a controller on the clock now in
// use starts a loop of its own.
TEST_F(DeviceListRefreshTest, AControllerOnANewClockStartsALoopOfItsOwn) {
  {
    // Declaration order matters: the controller is destroyed first, then the former clock is
    // uninstalled, and the clock object itself goes last.
    core::FakeClock former;
    core::ScopedClock installed(former);
    auto left = std::make_unique<AppDeviceLogic>();
    EXPECT_TRUE(AppDeviceLogic::refreshLoopRunning());
  }
  EXPECT_FALSE(AppDeviceLogic::refreshLoopRunning());
  auto cam = camera("R2");
  cam->connectState.set(model::DeviceConnectState::connected);
  auto& logic = putLogic();
  logic.state().devices.assign({cam});
  EXPECT_TRUE(AppDeviceLogic::refreshLoopRunning());
  // One read after 10.2 s on the fixture's clock shows that the new loop counts there and from its
  // own start.
  advance(milliseconds(10200));
  EXPECT_EQ(statusReads(), 1u);
}

TEST_F(DeviceListRefreshTest, RefreshAskedDuringALoadReturnsAtOnce) {
  provider_->models = {camera("L1")};
  // Holds the load open in its connecting step, so that the refresh below really overlaps it.
  provider_->connectDelay = seconds(5);
  auto& logic = putLogic();
  // Gives the refresh a device it could query; with an empty list, an unchanged call log would
  // prove nothing.
  logic.state().devices.assign(provider_->models);
  // A QCoro task runs at once up to its first suspension, so the load is already under way when
  // the refresh is asked for.
  auto load = logic.loadDevices(true);
  const size_t before = settings_->calls.size();
  auto refresh = logic.refreshAllDevice();
  // Ready without the clock moving: the refresh neither waits for the load nor queues behind it.
  EXPECT_TRUE(refresh.isReady());
  EXPECT_EQ(settings_->calls.size(), before);
  // Drives the load to its end, so that no suspended coroutine is left for the teardown.
  EXPECT_TRUE(runOnClock(std::move(load)));
}

TEST_F(DeviceListRefreshTest, LoopEndsWithinASecondOfTheControllerGoingAndANewOneStartsItsOwn) {
  putLogic();
  advance(seconds(3));
  ASSERT_TRUE(AppDeviceLogic::refreshLoopRunning());
  locator_->deleteInstance<AppDeviceLogic>();
  advance(milliseconds(1000));
  EXPECT_FALSE(AppDeviceLogic::refreshLoopRunning());

  auto cam = camera("N1");
  auto& fresh = putLogic();
  fresh.state().devices.assign({cam});
  EXPECT_TRUE(AppDeviceLogic::refreshLoopRunning());
  // The new controller starts at 110 again; the seconds counted by the deleted one are not carried
  // over.
  EXPECT_EQ(fresh.state().refreshTime.value(), 110);
  advance(seconds(11));
  EXPECT_EQ(statusReads(), 1u);
}

// A controller made from a kept factory (as the sync service registers it) and then
// deleted ends the loop too: the loop never makes a controller again, which would
// listen to the device events nobody asked it to.
TEST_F(DeviceListRefreshTest, ALoopMakesNoControllerFromAKeptFactory) {
  int made = 0;
  ASSERT_TRUE(locator_->lazyPut<AppDeviceLogic>([&made] {
    ++made;
    return std::make_shared<AppDeviceLogic>();
  }));
  // The lookup runs the factory for the first time, which accounts for the single construction
  // expected below.
  ASSERT_TRUE(locator_->tryFind<AppDeviceLogic>());
  advance(seconds(2));
  ASSERT_TRUE(AppDeviceLogic::refreshLoopRunning());
  locator_->deleteInstance<AppDeviceLogic>();
  // Longer than one pass of the loop, so a loop that looked its controller up through the factory
  // would have raised the counter by now.
  advance(seconds(3));
  EXPECT_EQ(made, 1);
  // Asks by key whether an instance exists, since a lookup like the one above could itself run the
  // factory.
  EXPECT_FALSE(locator_->hasInstance(core::Locator::keyOf<AppDeviceLogic>()));
  EXPECT_FALSE(AppDeviceLogic::refreshLoopRunning());
}

// The loop ends as its controller goes, not a second later: a replacement registered at
// once counts from its own start, and a loop left asleep holds nothing past its controller.
TEST_F(DeviceListRefreshTest, AReplacementControllerStartsALoopOfItsOwn) {
  putLogic();
  advance(seconds(2));
  locator_->deleteInstance<AppDeviceLogic>();
  // The clock has not moved since the deletion, so the loop must be marked as ended by the
  // controller's going and not by its own next pass.
  EXPECT_FALSE(AppDeviceLogic::refreshLoopRunning());
  auto& replacement = putLogic();
  replacement.state().devices.assign({camera("P1")});
  EXPECT_TRUE(AppDeviceLogic::refreshLoopRunning());
  // The former loop, started 2 s earlier, would have refreshed after 8 s here; no read after 9.8 s
  // shows that the count began with the replacement.
  advance(milliseconds(9800));
  EXPECT_EQ(statusReads(), 0u);
  advance(milliseconds(400));
  EXPECT_EQ(statusReads(), 1u);
}

// One recorder with five channels that begin online and connected, so a different state in a test
// comes from the heartbeat it fired. The tests hold the same model objects as the device manager
// and read the results straight from them.
class NvrHeartbeatTest : public DeviceListTest {
 protected:
  void SetUp() override {
    DeviceListTest::SetUp();
    recorder_ = nvr("NVRH");
    provider_->models = {recorder_};
    for (int i = 0; i < 5; ++i) channels_.push_back(channel("NVRH", i));
    // Tells the base TearDown to drop this recorder's channel map from the device manager, which
    // outlives the test.
    nvrIds_.push_back("NVRH");
    stores::DeviceManager::getInstance().addDeviceModelMap(
        "NVRH", stores::DeviceList::ChannelModels(channels_.begin(), channels_.end()));
  }
  // Sends the heartbeat as text, as the event carries it, and then moves the clock a little so
  // that the handler and what it starts can run.
  void fire(const nlohmann::json& heart) {
    device::uiEventBus().fire(device::EventRefreshNvr{"NVRH", heart.dump()});
    advance(milliseconds(300));
  }
  ModelPtr recorder_;
  std::vector<ModelPtr> channels_;
};

TEST_F(NvrHeartbeatTest, ChannelStatesComeFromChninfoKeyedByNumbers) {
  auto& logic = putLogic();
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  // Seeds a cover and a counter on the channel that is about to go offline, so that their clearing
  // can be seen.
  channels_[1]->backgroundImage.set(std::string("/covers/1.jpg"));
  channels_[1]->getNvrSnapShopTime = 3;
  // The channel state comes as a number, a text and a fraction to show that all three forms are
  // read: 1 gives online, "2" offline and 3.0 sleep, while the unlisted 9 gives none. The keys of
  // "chninfo" are the channel indexes as text.
  fire({{"nettype", 1},
        {"signal", 70},
        {"wifiname", "home"},
        {"timezone", "-28800"},
        {"chninfo",
         {{"0", {{"addstate", 1}, {"nettype", 1}, {"signal", 55}}},
          {"1", {{"addstate", "2"}}},
          {"2", {{"addstate", 3.0}, {"nettype", 2}}},
          {"3", {{"addstate", 9}}}}}});

  EXPECT_EQ(recorder_->onLineStatus.value(), model::DeviceOnLineState::online);
  EXPECT_EQ(recorder_->nvrNetType.value(), model::NvrNetType::wifi);
  EXPECT_EQ(recorder_->nvrSignal.value(), 70);
  EXPECT_EQ(recorder_->wifissid.value(), std::optional<std::string>("home"));
  // The zone arrives as text and is stored as a number, sign included.
  EXPECT_EQ(recorder_->nvrTimeZone.value(), -28800);

  EXPECT_EQ(channels_[0]->onLineStatus.value(), model::DeviceOnLineState::online);
  EXPECT_EQ(channels_[0]->connectState.value(), model::DeviceConnectState::connected);
  EXPECT_EQ(channels_[0]->externwifi.value(), std::optional<std::string>("2"));
  EXPECT_EQ(channels_[0]->wifiSign.value(), std::optional<std::string>("55"));
  EXPECT_EQ(channels_[1]->onLineStatus.value(), model::DeviceOnLineState::offline);
  EXPECT_EQ(channels_[1]->connectState.value(), model::DeviceConnectState::disconnect);
  // Going offline drops the cover and resets the counter to 0.
  EXPECT_EQ(channels_[1]->backgroundImage.value(), std::nullopt);
  EXPECT_EQ(channels_[1]->getNvrSnapShopTime, 0);
  EXPECT_EQ(channels_[2]->onLineStatus.value(), model::DeviceOnLineState::sleep);
  EXPECT_EQ(channels_[2]->isSupportSIMCard.value(), std::optional<bool>(true));
  // This channel sent no "signal", so its strength falls back to 0.
  EXPECT_EQ(channels_[2]->simCardSignalStrength.value(), std::optional<int64_t>(0));
  EXPECT_EQ(channels_[2]->externwifi.value(), std::optional<std::string>("0"));
  EXPECT_EQ(channels_[3]->onLineStatus.value(), model::DeviceOnLineState::none);
  // An unlisted state still counts as connected; of the states sent here, 2 alone disconnects a
  // channel.
  EXPECT_EQ(channels_[3]->connectState.value(), model::DeviceConnectState::connected);
  EXPECT_EQ(channels_[4]->onLineStatus.value(), model::DeviceOnLineState::online);  // not in the heartbeat

  // The channel list is reloaded once, then the flag stays cleared.
  EXPECT_FALSE(logic.state().refreshNvrDevices.value());
  // The flag is already cleared, so this second heartbeat must leave both counts below at 1.
  fire({{"chninfo", {{"0", {{"addstate", 1}}}}}});
  EXPECT_EQ(std::count(provider_->calls.begin(), provider_->calls.end(), "getNVRListInfo NVRH"), 1);
  EXPECT_EQ(std::count(settings_->calls.begin(), settings_->calls.end(), "getDevInfoByNvr"), 1);
}

// A read of the channel list that got no reply (the names come with it alone) leaves
// the flag set, so the next heartbeat asks again; while a read is under way, the
// heartbeats start no other.
TEST_F(NvrHeartbeatTest, AChannelListReadThatGotNoReplyIsAskedAgainAtTheNextHeartbeat) {
  // The first read reports failure and the second success; the provider hands these out in the
  // order of the calls.
  provider_->nvrListAnswers = {false, true};
  provider_->nvrListDelay = seconds(8);  // longer than the heartbeats' 5 s
  auto& logic = putLogic();
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  const auto reads = [&] { return std::count(provider_->calls.begin(), provider_->calls.end(), "getNVRListInfo NVRH"); };
  const nlohmann::json heart = {{"chninfo", {{"0", {{"addstate", 1}}}}}};

  fire(heart);
  EXPECT_EQ(reads(), 1);
  advance(seconds(5));
  // About 5 s into a read that takes 8 s, so it is still under way.
  fire(heart);
  EXPECT_EQ(reads(), 1) << "a heartbeat during the read started another";
  // Moves to about 9.6 s, past the end of the first read, whose failure must leave the flag set.
  advance(seconds(4));
  EXPECT_TRUE(logic.state().refreshNvrDevices.value()) << "the failed read cleared the flag";

  fire(heart);
  EXPECT_EQ(reads(), 2);
  // Outlasts the second read; its success clears the flag, so the heartbeat after it starts no
  // third.
  advance(seconds(9));
  EXPECT_FALSE(logic.state().refreshNvrDevices.value());
  fire(heart);
  advance(seconds(9));
  EXPECT_EQ(reads(), 2);
}

TEST_F(NvrHeartbeatTest, WithoutChannelModelsOnlyTheNvrChanges) {
  // Undoes part of SetUp, leaving the recorder listed but without channel models to update.
  stores::DeviceManager::getInstance().deleteModelMap("NVRH");
  auto& logic = putLogic();
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  fire({{"chninfo", {{"0", {{"addstate", 2}}}}}});
  EXPECT_EQ(recorder_->nvrNetType.value(), model::NvrNetType::sim);  // no "nettype"
  // With no channels to name, the reload is neither made nor ticked off: the flag stays set for a
  // later heartbeat.
  EXPECT_TRUE(logic.state().refreshNvrDevices.value());
  EXPECT_EQ(std::count(provider_->calls.begin(), provider_->calls.end(), "getNVRListInfo NVRH"), 0);
}

TEST_F(NvrHeartbeatTest, AfterTheControllerClosedAHeartbeatReachesNothing) {
  auto& logic = putLogic();
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  locator_->deleteInstance<AppDeviceLogic>();
  // The handlers must go with the controller, or a later event would call into a destroyed object.
  EXPECT_EQ(device::uiEventBus().subscriberCount<device::EventRefreshNvr>(), 0u);
  EXPECT_EQ(device::uiEventBus().subscriberCount<device::EventRefreshNvrChns>(), 0u);
  EXPECT_EQ(provider_->listenerCount(), 0u);
  // Set against what the heartbeat would bring: handled, it would turn the recorder online and
  // channel 0 offline, so unchanged values show that nothing listened.
  recorder_->onLineStatus.set(model::DeviceOnLineState::offline);
  fire({{"chninfo", {{"0", {{"addstate", 2}}}}}});
  provider_->notifyListeners();
  advance(milliseconds(300));
  EXPECT_EQ(recorder_->onLineStatus.value(), model::DeviceOnLineState::offline);
  EXPECT_EQ(channels_[0]->onLineStatus.value(), model::DeviceOnLineState::online);
}

TEST_F(NvrHeartbeatTest, ProviderChangesRebuildTheLists) {
  auto& logic = putLogic();
  auto cam = camera("ADDED");
  // No load is asked for here: the notification alone has to bring both lists to two entries, the
  // recorder from SetUp and this camera.
  provider_->models.push_back(cam);
  provider_->notifyListeners();
  advance(milliseconds(300));
  ASSERT_EQ(logic.state().devices.size(), 2u);
  ASSERT_EQ(logic.state().desktopDevices.size(), 2u);
  EXPECT_EQ(logic.getFilteredDevices().size(), 2u);
}

}  // namespace
}  // namespace widgets::testing
