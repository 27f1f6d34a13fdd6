// The replay cells' states carried across a change of source, the start-up of the
// service and the record-presence labels.
#include <gtest/gtest.h>

#include <QPointF>
#include <optional>

#include "sync_service_fixture.h"
#include "widgets/device_list/app_device_logic.h"

namespace widgets {
namespace sync_service_test {

using Scrubbed = ReplaySourceSwitch::ScrubbedSpeed;
using player_binding::VideoResolutionLayout;

// Adds helpers for following replay settings through a source change. Preserving stores copies in
// _pendingReplayControlStates by type, device and slot, and a cell that starts afterwards takes
// one out; the tests read and fill that map directly. A slot is the position of a key in the
// device's cell list, which stays meaningful when the keys themselves change.
class SourceSwitchTest : public SyncServiceTest {
 protected:
  // A playing replay cell of the device at the end of its cell list.
  std::shared_ptr<VideoControlState> cell(int type, const std::string& device, int64_t key) {
    // The order of calls matters, because each key is appended and its index becomes its slot.
    auto& cells = *sync.replayCellsOf(type);
    cells.update([&](auto& map) { map[device].push_back(key); });
    // Such a key occupies a slot but gets no state, so the result may be dereferenced for positive
    // keys only.
    if (key <= 0) return nullptr;
    sync.assignDeviceToVideo(key, type);
    return sync.getVideoControlState(type, key);
  }
  // What a source switch must carry, set to values other than the defaults.
  static void customise(VideoControlState& state, double speed, int volume) {
    state.isListening.set(true);
    state.isListeningEnable.set(false);
    state.audioVolume.set(volume);
    state.playSpeed.set(speed);
    state.resolution.set(VideoResolutionLayout::superHD);
    state.displayScale.set(2.5);
    state.displayOffset.set(QPointF(12, -7));
  }
  static bool carries(const VideoControlState& state, double speed, int volume) {
    // Speed and volume come from the caller and tell one copy from another; the other five values
    // are the fixed ones set by customise.
    return state.isListening.value() && !state.isListeningEnable.value() && state.audioVolume.value() == volume &&
           state.playSpeed.value() == std::optional<double>(speed) &&
           state.resolution.value() == VideoResolutionLayout::superHD && state.displayScale.value() == 2.5 &&
           state.displayOffset.value() == QPointF(12, -7);
  }
  size_t pendingOf(int type, const std::string& device) const {
    // Looks up with find, so that counting adds no empty entries to a map that tests later expect
    // to be empty.
    auto byType = sync._pendingReplayControlStates.find(type);
    if (byType == sync._pendingReplayControlStates.end()) return 0;
    auto byDevice = byType->second.find(device);
    return byDevice == byType->second.end() ? 0 : byDevice->second.size();
  }
};

TEST_F(SourceSwitchTest, TheServiceMakesTheDeviceListControllerOnlyWhenNoneIsRegistered) {
  ASSERT_TRUE(locator_->hasInstance(core::Locator::keyOf<AppDeviceLogic>()));
  // The pointer is noted before the service is replaced, so that the check below can tell the same
  // controller from a new one.
  auto* made = locator_->tryFind<AppDeviceLogic>();
  ASSERT_NE(made, nullptr);
  locator_->deleteInstance<DeviceVideoSyncService>({}, true);
  DeviceVideoSyncService& again =
      locator_->put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>(), {}, true);
  EXPECT_EQ(locator_->tryFind<AppDeviceLogic>(), made) << "a registered controller is kept";
  // The record entry exists from the start but holds no prompt to show, so presence in the map and
  // the answer of shouldShowAutoResumePrompt are different things.
  EXPECT_TRUE(again.showAutoResumePrompt.contains(DesktopPlayMode::recordPlayMode));
  EXPECT_FALSE(again.shouldShowAutoResumePrompt(DesktopPlayMode::recordPlayMode));
  EXPECT_FALSE(again.shouldShowAutoResumePrompt(DesktopPlayMode::cloudPlayMode));
  EXPECT_EQ(again.getAutoPausedDeviceCount(DesktopPlayMode::cloudPlayMode), 0);
  EXPECT_EQ(again.getAutoPausedDeviceCount(DesktopPlayMode::livePlayMode), 0) << "live has no set";
}

TEST_F(SourceSwitchTest, RecordPresenceLabels) {
  struct Case {
    int code;
    const char* label;
  };
  // Codes 2, 3 and 4 have labels of their own. The others tried, including the out-of-range 5 and
  // -1, fall back to the label used for 0.
  for (const Case& c : {Case{0, "无录像"}, Case{1, "无录像"}, Case{2, "有录像"}, Case{3, "仅有本地录像"},
                        Case{4, "仅有图文"}, Case{5, "无录像"}, Case{-1, "无录像"}}) {
    EXPECT_EQ(DeviceVideoSyncService::cloudRecordStatusLabel(c.code), QString::fromUtf8(c.label)) << c.code;
  }
}

TEST_F(SourceSwitchTest, CopiesAreKeptByPositionForRealCellsOnly) {
  for (int type : {kRecordPlayType, kCloudPlayType}) {
    SCOPED_TRACE(type);
    cell(type, "ZERO", 0);
    EXPECT_EQ(sync.preserveReplayControlStateForSourceSwitch(type, "ZERO"), std::nullopt);
    EXPECT_EQ(pendingOf(type, "ZERO"), 0u) << "a device whose only cell is 0 gets no copy";
    EXPECT_EQ(sync.preserveReplayControlStateForSourceSwitch(type, "NONE"), std::nullopt);

    // The placeholder takes slot 0, so 31 lands in slot 1 and 32 in slot 2. It gets no copy itself
    // but still counts as a position, which is why two copies are expected and are read at 1 and
    // 2.
    cell(type, "CAM", -1);
    customise(*cell(type, "CAM", 31), 2.0, 40);
    customise(*cell(type, "CAM", 32), 4.0, 60);
    EXPECT_EQ(sync.preserveReplayControlStateForSourceSwitch(type, "CAM"), std::nullopt) << "nothing was scrubbed";
    const auto& copies = sync._pendingReplayControlStates.at(type).at("CAM");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_TRUE(carries(*copies.at(1), 2.0, 40)) << "keyed by the place in the device's list";
    EXPECT_TRUE(carries(*copies.at(2), 4.0, 60));
    // The cell's own state can go on changing or be removed, so the settings have to live in a
    // separate object.
    EXPECT_NE(copies.at(1), sync.getVideoControlState(type, 31)) << "a copy, not the cell's own state";

    // Preserving again replaces the earlier copies.
    sync.getVideoControlState(type, 31)->audioVolume.set(90);
    (void)sync.preserveReplayControlStateForSourceSwitch(type, "CAM");
    // Fetched anew through the map instead of through `copies`, since preserving again may have
    // replaced what that reference names.
    EXPECT_EQ(sync._pendingReplayControlStates.at(type).at("CAM").at(1)->audioVolume.value(), 90);

    // OTHER has no copies, and naming it does no harm. With CAM gone the type has no devices left,
    // so its own entry disappears too.
    sync.discardReplayControlStateForSourceSwitch(type, {"CAM", "OTHER"});
    EXPECT_EQ(sync._pendingReplayControlStates.count(type), 0u) << "an emptied type goes";
  }
  // The live device has a real cell with a state, so the refusal below comes from the type and not
  // from a missing key.
  sync.deviceIdToVideoMapLivePlay.put("LIVE", {50});
  sync.assignDeviceToVideo(50, kLivePlayType);
  EXPECT_EQ(sync.preserveReplayControlStateForSourceSwitch(kLivePlayType, "LIVE"), std::nullopt);
  EXPECT_EQ(sync.preserveReplayControlStateForSourceSwitch(kDeviceSetsPlayType, "LIVE"), std::nullopt);
  EXPECT_EQ(sync._pendingReplayControlStates.count(kLivePlayType), 0u) << "only the replay types keep copies";
}

TEST_F(SourceSwitchTest, AScrubRunningAtTheSwitchSettlesEveryCellOfTheDevice) {
  const auto first = cell(kRecordPlayType, "CAM", 41);
  const auto scrubbing = cell(kRecordPlayType, "CAM", 42);
  const auto also = cell(kRecordPlayType, "CAM", 43);
  const auto other = cell(kRecordPlayType, "OTHER", 44);
  // The three cells of CAM start at different speeds, 2.0, 1.0 and 8.0, so that settling on a
  // common one is visible.
  first->playSpeed.set(2.0);
  scrubbing->playSpeed.set(1.0);
  // Starting a scrub remembers the current speed, here 1.0, as the base; the dragged value is held
  // apart in tempSpeed. The answer below is therefore 1.0 and not 4.0.
  scrubbing->startSpeedScrubbing({0.5, 1.0, 2.0, 4.0});
  scrubbing->tempSpeed.set(4.0);  // dragged towards 4x
  also->playSpeed.set(8.0);
  also->startSpeedScrubbing({1.0, 8.0, 16.0});
  other->startSpeedScrubbing({1.0, 2.0});

  Notices replayMap(sync.replayVideoControlStates);
  // Cells 42 and 43 are both scrubbing. 42 comes first in the device's list, so its base of 1.0 is
  // reported with its key, and the base of 8.0 is dropped.
  EXPECT_EQ(sync.preserveReplayControlStateForSourceSwitch(kRecordPlayType, "CAM"), (Scrubbed{1.0, 42}))
      << "the first scrubbing cell answers with its base speed";
  // Cell 41 was not scrubbing and is still moved from 2.0 to 1.0: the settled speed applies to the
  // whole device.
  for (const auto& state : {first, scrubbing, also}) {
    EXPECT_FALSE(state->isSpeedScrubbing.value());
    EXPECT_EQ(state->tempSpeed.value(), std::nullopt);
    EXPECT_EQ(state->scrubBaseSpeed, std::nullopt);
    EXPECT_TRUE(state->scrubOptions.empty());
    EXPECT_EQ(state->playSpeed.value(), std::optional<double>(1.0));
  }
  EXPECT_GE(replayMap.count, 1);
  EXPECT_TRUE(other->isSpeedScrubbing.value()) << "another device's scrub goes on";
  // Slot 0 is cell 41, which had 2.0. Finding 1.0 in its copy shows that the speeds are settled
  // before the copies are made.
  EXPECT_EQ(sync._pendingReplayControlStates.at(kRecordPlayType).at("CAM").at(0)->playSpeed.value(),
            std::optional<double>(1.0))
      << "the copies carry the settled speed";
}

TEST_F(SourceSwitchTest, ACellStartingAfterTheSwitchTakesItsSlotsCopy) {
  struct Case {
    const char* name;
    std::vector<int> preservedSlots;  // positions of the copies kept (-1: the page's "any cell")
    int slot;                         // the slot that starts playing
    std::optional<int> taken;         // the copy it gets; none: its fresh state stays
  };
  // The rows walk through the order of choice: the copy of the same slot, then the one under -1,
  // then a sole remaining copy whatever its slot. With copies at 2 and 3 and slot 0 starting, the
  // choice would be ambiguous, so none is taken.
  const std::vector<Case> cases{
      {"its own slot", {0, 1}, 1, 1},        {"the copy under -1", {-1, 2}, 0, -1},
      {"the single copy left", {3}, 0, 3},   {"two copies, neither matching", {2, 3}, 0, std::nullopt},
      {"nothing kept", {}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Some rows leave copies behind, such as slot 0 in the first one, and a leftover could be
    // picked up by the next row.
    sync._pendingReplayControlStates.clear();
    for (int slot : c.preservedSlots) {
      auto copy = std::make_shared<VideoControlState>();
      // Makes the origin of a copy readable from its values: slot 3 gives speed 5.0 and volume 13,
      // slot -1 gives 1.0 and 9.
      customise(*copy, 2.0 + slot, 10 + slot);
      sync._pendingReplayControlStates[kCloudPlayType]["CAM"][slot] = copy;
    }
    Notices cloudMap(sync.cloudReplayVideoControlStates);
    const auto state = sync.assignReplayDeviceToVideoAfterSourceSwitch(70, c.slot, "CAM", kCloudPlayType);
    ASSERT_TRUE(state);
    // The returned state is the one registered under the key, so the copied settings reach whoever
    // looks the cell up.
    EXPECT_EQ(sync.getVideoControlState(kCloudPlayType, 70), state);
    EXPECT_TRUE(state->isPlaying.value());
    EXPECT_GE(cloudMap.count, 1);
    if (c.taken) {
      EXPECT_TRUE(carries(*state, 2.0 + *c.taken, 10 + *c.taken));
      EXPECT_EQ(pendingOf(kCloudPlayType, "CAM"), c.preservedSlots.size() - 1) << "the copy is taken out";
    } else {
      EXPECT_EQ(state->audioVolume.value(), 100) << "the fresh state stays";
      EXPECT_EQ(state->playSpeed.value(), std::optional<double>(1.0));
      // An unmatched copy is left for another slot to claim: the row with slots 2 and 3 still has
      // two afterwards.
      EXPECT_EQ(pendingOf(kCloudPlayType, "CAM"), c.preservedSlots.size());
    }
    // Key 70 serves every row, so its state must go before the next one can start with a fresh
    // cell.
    sync.removeVideoMapping(70, kCloudPlayType);
  }
  // The last copies taken: the device's and then the type's maps go.
  sync._pendingReplayControlStates.clear();
  // A single copy for a single device, so taking it should leave no empty inner maps behind.
  sync._pendingReplayControlStates[kRecordPlayType]["CAM"][0] = std::make_shared<VideoControlState>();
  (void)sync.assignReplayDeviceToVideoAfterSourceSwitch(71, 0, "CAM", kRecordPlayType);
  EXPECT_TRUE(sync._pendingReplayControlStates.empty());

  // A placeholder key gets a state that does not play; a type without cells gets none.
  const auto placeholder = sync.assignReplayDeviceToVideoAfterSourceSwitch(-1, 0, "CAM", kRecordPlayType);
  ASSERT_TRUE(placeholder);
  EXPECT_FALSE(placeholder->isPlaying.value());
  EXPECT_FALSE(sync.assignReplayDeviceToVideoAfterSourceSwitch(72, 0, "CAM", kDeviceSetsPlayType));
}

TEST_F(SourceSwitchTest, AFullSwitchKeepsSoundSpeedResolutionAndZoom) {
  customise(*cell(kRecordPlayType, "CAM", 11), 0.5, 30);
  customise(*cell(kRecordPlayType, "CAM", 12), 2.0, 70);
  (void)sync.preserveReplayControlStateForSourceSwitch(kRecordPlayType, "CAM");
  // The page stops the old source: the cells go, the new textures come.
  sync.removeVideoMapping(11, kRecordPlayType);
  // Removing the old cells drops their states but must leave the preserved copies alone, as those
  // are the only place the settings still exist.
  sync.removeVideoMapping(12, kRecordPlayType);
  // The new keys take over the same positions: 21 follows 11 in slot 0, and 22 follows 12 in slot
  // 1.
  sync.deviceIdToVideoMapRplay.put("CAM", {21, 22});
  // Slot 1 starts first on purpose of the check: copies are matched by slot, not by order of
  // arrival, so 22 gets 2.0 and 70 while 0.5 and 30 wait for 21.
  const auto second = sync.assignReplayDeviceToVideoAfterSourceSwitch(22, 1, "CAM", kRecordPlayType);
  const auto first = sync.assignReplayDeviceToVideoAfterSourceSwitch(21, 0, "CAM", kRecordPlayType);
  EXPECT_TRUE(carries(*first, 0.5, 30));
  EXPECT_TRUE(carries(*second, 2.0, 70));
  // Both copies were taken, so nothing is left over that a later switch could pick up.
  EXPECT_TRUE(sync._pendingReplayControlStates.empty());
}

}  // namespace sync_service_test
}  // namespace widgets
