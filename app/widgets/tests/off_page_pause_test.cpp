// The device video sync service pausing a replay page left in the background: the fake
// clock, the real device-list controller over the scripted device provider, and a page
// controller role that records its pause and resume calls.
#include <gtest/gtest.h>

#include <stdexcept>

#include "device_list_world.h"
#include "model/pc_utils/desktop_play_mode.h"
#include "model/pc_utils/device_desktop_model.h"
#include "widgets/services/device_video_sync_service.h"
#include "widgets/services/replay_pause_control.h"

namespace widgets::testing {
namespace {

using Call = std::pair<std::string, bool>;
using Calls = std::vector<Call>;
using Mode = DesktopPlayMode;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A replay page's controller: its selection, and the calls it got in order.
class RecordingPage final : public IReplayPauseControl {
 public:
  ModelList selected;
  Calls calls;
  std::string failingDevice;  // its calls fail

  std::vector<ModelPtr> selectedDevices() const override { return selected; }
  QCoro::Task<void> switchPauseSingleDevice(std::string deviceId, bool play) override {
    // The call is noted before the throw, so a failing call is counted like the others.
    calls.emplace_back(deviceId, play);
    // Thrown inside a coroutine, the exception is held in the task and reaches whoever awaits it,
    // not the plain call.
    if (deviceId == failingDevice) throw std::runtime_error("the device did not answer");
    co_return;
  }
};

class OffPagePauseTest : public DeviceListTest {
 protected:
  void SetUp() override {
    DeviceListTest::SetUp();
    // The active mode is global, so it is set before the service exists and put back to live in
    // TearDown.
    model::activePlayMode().set(Mode::livePlayMode);
    provider_->models = {camera("CAM1"), camera("CAM2"), camera("CAM3"), camera("CAM4"), nvr("NVR1")};
    // The service has to come before the look-up below, because making it is what creates the
    // device-list controller.
    sync_ = &locator_->put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>(), {}, true);
    logic_ = locator_->tryFind<AppDeviceLogic>();
    ASSERT_NE(logic_, nullptr) << "the service made the device-list controller";
    ASSERT_TRUE(runOnClock(logic_->loadDevices(true)));
    locator_->put<IReplayPauseControl>(page_, IReplayPauseControl::kRecordPageTag);
    // Index 2, CAM3, is left out on purpose: its cell plays but the page has not selected it.
    page_->selected = {provider_->models[0], provider_->models[1], provider_->models[3], channel("NVR1", 0),
                       channel("NVR1", 1)};
    // CAM1 plays in two cells, CAM3 is not selected, CAM4's cell is paused by the user.
    recordCell(101, "CAM1");
    recordCell(106, "CAM1");
    recordCell(102, "CAM2");
    recordCell(103, "CAM3");
    recordCell(107, "CAM4")->isPlaying.set(false);
    recordCell(104, "NVR1_0");
    recordCell(105, "NVR1_1");
    // The switch comes after the cells and the page are in place. Each test thus begins with the
    // recording page in front, and its next switch to another mode is a departure.
    sync_->switchPlayMode(Mode::recordPlayMode);
  }
  void TearDown() override {
    model::activePlayMode().set(Mode::livePlayMode);
    DeviceListTest::TearDown();
  }

  // Enters the cell in both directions, key to device and device to keys, before its control state
  // is assigned. Keys are appended, so CAM1 ends up with 101 and 106.
  std::shared_ptr<VideoControlState> recordCell(int64_t key, const std::string& device) {
    sync_->videoToDeviceMap.put(key, device);
    sync_->deviceIdToVideoMapRplay.update([&](auto& map) { map[device].push_back(key); });
    return sync_->assignDeviceToVideo(key, kRecordPlayType);
  }
  // The state is dereferenced unchecked, so ask only for keys that were assigned before.
  bool playing(int64_t key, int type = kRecordPlayType) const {
    return sync_->getVideoControlState(type, key)->isPlaying.value();
  }
  // Returns a copy, so later changes in the service do not alter it. A mode without an entry makes
  // at() throw.
  std::set<std::string> paused(Mode mode = Mode::recordPlayMode) const {
    return sync_->_autoPausedDevicesByMode.at(mode);
  }
  // Always ends on the recording page, whatever page was in front before. A test that needs
  // another page in front has to switch by itself.
  void awayFor(milliseconds span, Mode away = Mode::livePlayMode) {
    sync_->switchPlayMode(away);
    advance(span);
    sync_->switchPlayMode(Mode::recordPlayMode);
  }

  DeviceVideoSyncService* sync_ = nullptr;
  AppDeviceLogic* logic_ = nullptr;
  std::shared_ptr<RecordingPage> page_ = std::make_shared<RecordingPage>();
  // The selected devices with a playing cell. CAM3 is missing because it is not selected, CAM4
  // because its only cell was already paused, and CAM1 stands once for its two cells.
  const std::set<std::string> kPausable{"CAM1", "CAM2", "NVR1_0", "NVR1_1"};
};

TEST_F(OffPagePauseTest, AShortVisitElsewherePausesNothingTenSecondsPauseTheSelectedPlayingDevicesOnce) {
  // 9900 ms stops 100 ms short of the 10 s limit.
  awayFor(milliseconds(9900));
  EXPECT_TRUE(page_->calls.empty());
  EXPECT_TRUE(paused().empty());
  EXPECT_FALSE(sync_->shouldShowAutoResumePrompt(Mode::recordPlayMode));
  EXPECT_TRUE(playing(101));

  page_->failingDevice = "CAM2";  // a failing call stays the page's own affair
  sync_->switchPlayMode(Mode::livePlayMode);
  advance(seconds(10));
  std::set<std::string> called;
  for (const auto& [id, play] : page_->calls) {
    EXPECT_FALSE(play) << id;
    // insert reports false for an id already present, so a second call for CAM1, which has two
    // cells, would fail here.
    EXPECT_TRUE(called.insert(id).second) << id << " was paused twice";
  }
  EXPECT_EQ(called, kPausable);
  EXPECT_EQ(paused(), kPausable);
  // One call for CAM1 marks both 101 and 106 as paused, and 102 is marked although the call for
  // CAM2 threw.
  for (int64_t key : {101, 106, 102, 104, 105}) EXPECT_FALSE(playing(key)) << key;
  EXPECT_TRUE(playing(103)) << "a device not selected on the page keeps playing, and its cell says so";
  // This cell was paused by the user beforehand. CAM4 is not in the paused set, so a resume would
  // not start it.
  EXPECT_FALSE(playing(107));
  EXPECT_FALSE(sync_->shouldShowAutoResumePrompt(Mode::recordPlayMode)) << "the prompt waits for the return";

  advance(seconds(30));
  EXPECT_EQ(page_->calls.size(), 4u) << "the timer is not restarted";
  sync_->switchPlayMode(Mode::recordPlayMode);
  EXPECT_TRUE(sync_->shouldShowAutoResumePrompt(Mode::recordPlayMode));
  EXPECT_EQ(sync_->getAutoPausedDeviceCount(Mode::recordPlayMode), 4);
  EXPECT_TRUE(sync_->_offPagePauseTimers.count(Mode::cloudPlayMode)) << "the cloud page is behind";
  EXPECT_FALSE(sync_->_offPagePauseTimers.count(Mode::recordPlayMode));
}

TEST_F(OffPagePauseTest, TheTimerCountsFromTheFirstDeparture) {
  // Going from one replay page to the other is a departure too, so the recording page's time runs
  // from here.
  sync_->switchPlayMode(Mode::cloudPlayMode);
  advance(seconds(3));
  sync_->switchPlayMode(Mode::livePlayMode);
  advance(seconds(2));
  sync_->switchPlayMode(Mode::livePlayMode);  // the same page again restarts nothing
  // 3 s, 2 s and 4.9 s make 9.9 s since the departure, just under the limit.
  advance(milliseconds(4900));
  EXPECT_TRUE(page_->calls.empty());
  // Now 10.1 s have passed since the departure but only 7.1 s since live was first chosen, so a
  // timer restarted there would not have ended yet.
  advance(milliseconds(200));
  EXPECT_EQ(page_->calls.size(), 4u) << "10 s after leaving the page, not after the last switch";
}

TEST_F(OffPagePauseTest, ThePromptFollowsThePausedSetUntilResumedOrEmptied) {
  awayFor(seconds(11));
  ASSERT_TRUE(sync_->shouldShowAutoResumePrompt(Mode::recordPlayMode));
  sync_->dismissAutoResumePrompt(Mode::recordPlayMode);
  EXPECT_FALSE(sync_->shouldShowAutoResumePrompt(Mode::recordPlayMode));
  EXPECT_EQ(paused(), kPausable) << "dismissing keeps the set";
  // One second away pauses nothing new; the set kept from before is what raises the prompt again.
  awayFor(seconds(1), Mode::deviceSetsMode);
  EXPECT_TRUE(sync_->shouldShowAutoResumePrompt(Mode::recordPlayMode)) << "shown again at the next return";

  // Deselecting an NVR channel forgets every channel of that NVR.
  sync_->removeAutoPausedDevice(Mode::recordPlayMode, "NVR1_1");
  // NVR1_0 left together with NVR1_1. The two cameras remain, and a set that is not empty keeps
  // the prompt up.
  EXPECT_EQ(paused(), (std::set<std::string>{"CAM1", "CAM2"}));
  EXPECT_TRUE(sync_->shouldShowAutoResumePrompt(Mode::recordPlayMode));
  // An empty id, and an id given for a mode that did not pause it, leave the set as it is.
  sync_->removeAutoPausedDevice(Mode::recordPlayMode, "");
  sync_->removeAutoPausedDevice(Mode::livePlayMode, "CAM1");
  EXPECT_EQ(paused().size(), 2u);

  // Drops the earlier pause calls so that the comparison below sees the resume calls alone.
  page_->calls.clear();
  sync_->resumeAutoPausedDevices(Mode::recordPlayMode);
  EXPECT_EQ(page_->calls, (Calls{{"CAM1", true}, {"CAM2", true}}));
  for (int64_t key : {101, 106, 102}) EXPECT_TRUE(playing(key)) << key;
  EXPECT_FALSE(playing(104)) << "a channel forgotten is not resumed";
  EXPECT_TRUE(paused().empty());
  EXPECT_FALSE(sync_->shouldShowAutoResumePrompt(Mode::recordPlayMode));

  // Nothing selected at the next expiry: the set empties and the prompt stays down,
  // though a cell still plays.
  awayFor(seconds(11));
  // The forgotten channels are still selected, but their cells stayed paused, so this expiry does
  // not take them in again.
  ASSERT_EQ(paused(), (std::set<std::string>{"CAM1", "CAM2"})) << "the cells that played again";
  // The set still holds CAM1 and CAM2 here, so the check after the next absence shows the expiry
  // emptying it.
  page_->selected.clear();
  awayFor(seconds(11));
  EXPECT_TRUE(paused().empty());
  EXPECT_FALSE(sync_->shouldShowAutoResumePrompt(Mode::recordPlayMode));
  EXPECT_TRUE(playing(103));
}

TEST_F(OffPagePauseTest, DeviceSettingsRefilterTheListAndStartBothTimersWithoutTouchingCells) {
  // The live cell gets a speed and no talk state, the replay cell the reverse. A reset of either
  // field, to a value or to none, would show in one of them.
  const auto live = sync_->assignDeviceToVideo(201, kLivePlayType);
  live->playSpeed.set(2.0);
  live->isTalking.set(std::nullopt);
  const auto replay = sync_->getVideoControlState(kRecordPlayType, 101);
  replay->playSpeed.set(std::nullopt);
  replay->isTalking.set(true);
  // Keywords are kept per mode, so this one takes effect only when the settings page comes to the
  // front. It also matches CAM2 regardless of case.
  logic_->state().searchKeyword.put(Mode::deviceSetsMode, "cam2");

  sync_->switchPlayMode(Mode::deviceSetsMode);
  ASSERT_EQ(logic_->state().filteredDevices.size(), 1u) << "the list is filtered for the page in front";
  EXPECT_EQ(logic_->state().filteredDevices[0]->ownDevice().id, "CAM2");
  EXPECT_EQ(live->playSpeed.value(), std::optional<double>(2.0));
  EXPECT_EQ(live->isTalking.value(), std::nullopt);
  EXPECT_EQ(replay->playSpeed.value(), std::nullopt);
  EXPECT_EQ(replay->isTalking.value(), std::optional<bool>(true));
  // Both replay pages, device recording and cloud, are now behind the settings page.
  EXPECT_EQ(sync_->_offPagePauseTimers.size(), 2u);
}

TEST_F(OffPagePauseTest, APageWithoutItsControllerIsSkippedAndAClosedServiceDoesNothing) {
  // The cloud page plays but its controller never registered.
  sync_->videoToDeviceMap.put(301, "CAM1");
  sync_->deviceIdToVideoMapCloudRplay.put("CAM1", {301});
  sync_->assignDeviceToVideo(301, kCloudPlayType);
  // The cloud page has to be in front once, so that the next switch leaves it with a playing cell.
  sync_->switchPlayMode(Mode::cloudPlayMode);
  // The return goes to the recording page, so the cloud page stays behind throughout.
  awayFor(seconds(11), Mode::livePlayMode);
  EXPECT_TRUE(playing(301, kCloudPlayType));
  EXPECT_TRUE(paused(Mode::cloudPlayMode).empty());
  EXPECT_EQ(page_->calls.size(), 4u) << "the device-recording page was paused all the same";
  // Empties the set and lets the cells play again, which the check of cell 101 near the end relies
  // on.
  sync_->resumeAutoPausedDevices(Mode::recordPlayMode);

  locator_->deleteInstance<IReplayPauseControl>(IReplayPauseControl::kRecordPageTag);
  page_->calls.clear();
  // The set is filled by hand, because without a registered controller no expiry would fill it.
  sync_->_autoPausedDevicesByMode[Mode::recordPlayMode] = {"CAM1"};
  sync_->resumeAutoPausedDevices(Mode::recordPlayMode);
  EXPECT_TRUE(page_->calls.empty());
  EXPECT_TRUE(paused().empty());

  // With the page registered again, silence after the close cannot be put down to a missing
  // controller.
  locator_->put<IReplayPauseControl>(page_, IReplayPauseControl::kRecordPageTag);
  sync_->switchPlayMode(Mode::livePlayMode);
  // Makes sure a timer is running, or the close would have nothing to cancel.
  ASSERT_TRUE(sync_->_offPagePauseTimers.count(Mode::recordPlayMode));
  sync_->onClose();
  EXPECT_TRUE(sync_->_offPagePauseTimers.empty());
  advance(seconds(11));
  EXPECT_TRUE(page_->calls.empty()) << "a timer's end after the close does nothing";
  EXPECT_TRUE(playing(101));
  // A fresh arrival and departure, which before the close would have started a timer.
  sync_->switchPlayMode(Mode::recordPlayMode);
  sync_->switchPlayMode(Mode::livePlayMode);
  EXPECT_TRUE(sync_->_offPagePauseTimers.empty());
}

}  // namespace
}  // namespace widgets::testing
