/*
 * Drives the service that keeps one shared control state per video key and play type, next to a
 * per-type list of selected keys. The tests assign a key, hold on to the returned state object,
 * call the service, and read that same object again, so they check both the values and whether the
 * object was kept, moved or replaced. Selection is checked apart from state, because a key can be
 * selected without having a state and can stand in the list more than once. Some service calls
 * take the play type as an argument, while control actions and layout changes work on the page in
 * front, so those tests switch the page first.
 */
#include <gtest/gtest.h>

#include <QVariant>
#include <optional>
#include <vector>

#include "sync_service_fixture.h"
#include "widgets/device_list/app_device_logic.h"

namespace widgets {
namespace sync_service_test {

using Update = VideoControlStates::ControlUpdate;

// An assignment returns a state just when it creates one. The second call for the same key yields
// null although the state exists, so a caller that needs the state then has to look it up with
// getVideoControlState.
TEST_F(SyncServiceTest, AssignmentCreatesThePageDefaultsOnceAndAlwaysSelects) {
  struct Case {
    int type;
    int64_t key;
    bool playing;
    std::optional<bool> talking;
    std::optional<double> speed;
  };
  // Keys 7 and 8 start out playing, while -1 and 0 get a state that does not play. An empty
  // optional marks a control the page lacks: live cells start with talking false and no speed,
  // replay cells with no talking and speed 1.0.
  for (const Case& c :
       {Case{kLivePlayType, 7, true, false, std::nullopt}, Case{kLivePlayType, -1, false, false, std::nullopt},
        Case{kRecordPlayType, 8, true, std::nullopt, 1.0}, Case{kCloudPlayType, 0, false, std::nullopt, 1.0}}) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " key " << c.key);
    const auto state = sync.assignDeviceToVideo(c.key, c.type);
    ASSERT_TRUE(state);
    EXPECT_EQ(sync.getVideoControlState(c.type, c.key), state);
    EXPECT_EQ(state->isPlaying.value(), c.playing);
    EXPECT_EQ(state->isTalking.value(), c.talking);
    EXPECT_EQ(state->playSpeed.value(), c.speed);
    EXPECT_EQ(sync.getControlStatesByType(c.type)->size(), 1u);

    EXPECT_FALSE(sync.assignDeviceToVideo(c.key, c.type)) << "a cell keeps its state";
    EXPECT_EQ(sync.getVideoControlState(c.type, c.key), state);
    // Each of the two assignments added an entry, even though the second created nothing.
    EXPECT_EQ(selected(c.type), (Keys{c.key, c.key})) << "but is selected again";
    // One removal takes one selection entry, and the key was selected twice, so it is removed
    // twice. With a single call the first live case would leave 7 behind, and the next would read
    // {7, -1, -1} instead of {-1, -1}. The second call also runs after the state is already gone.
    sync.removeVideoMapping(c.key, c.type);
    sync.removeVideoMapping(c.key, c.type);
  }
  EXPECT_FALSE(sync.getVideoControlState(kLivePlayType, 7)) << "the states of one type never leak into another";

  // Device settings have no cells, only the selection.
  EXPECT_FALSE(sync.assignDeviceToVideo(3, kDeviceSetsPlayType));
  EXPECT_FALSE(sync.getVideoControlState(kDeviceSetsPlayType, 3));
  EXPECT_FALSE(sync.getControlStatesByType(kDeviceSetsPlayType));
  EXPECT_EQ(selected(kDeviceSetsPlayType), Keys{3});
  EXPECT_FALSE(sync.assignDeviceToVideo(3, 9)) << "an unknown type";
  // The type decides whether a state is made, not whether the selection is recorded: type 9 has no
  // states, yet key 3 is listed under it.
  EXPECT_EQ(selected(9), Keys{3});
}

TEST_F(SyncServiceTest, UpdatesApplyOnlyWhereTheirPageHasThem) {
  for (int type : {kLivePlayType, kRecordPlayType, kCloudPlayType}) {
    SCOPED_TRACE(type);
    const auto state = sync.assignDeviceToVideo(5, type);
    // Switched off beforehand so that the update's side effect on it is visible below; the update
    // itself has no field for it here.
    state->isListeningEnable.set(false);
    // Fills in the fields of both kinds of page at once, so that those a page does not support
    // have a chance to be applied wrongly.
    sync.updateVideoControlState(type, 5,
                                 Update{.isPlaying = false,
                                        .isListening = false,
                                        .isRecording = true,
                                        .isTalking = true,
                                        .isDeviceTalkOnly = true,
                                        .deviceTalkWarningMessage = QStringLiteral("busy"),
                                        .isOpeningTalk = true,
                                        .playbackSpeed = 2.0});
    const bool live = type == kLivePlayType;
    EXPECT_FALSE(state->isPlaying.value());
    EXPECT_TRUE(state->isRecording.value());
    EXPECT_TRUE(state->isListeningEnable.value()) << "listening, also switched off, enables it";
    // From here on the expectations split by page: the talk fields reach the live cell and stay at
    // their defaults on replay cells, while the speed of 2.0 reaches replay cells and stays empty
    // on live.
    EXPECT_EQ(state->isTalking.value(), live ? std::optional<bool>(true) : std::nullopt);
    EXPECT_EQ(state->isDeviceTalkOnly.value(), live);
    EXPECT_EQ(state->deviceTalkWarningMessage.value(), live ? QStringLiteral("busy") : QString());
    EXPECT_EQ(state->isOpeningTalk.value(), live);
    EXPECT_EQ(state->playSpeed.value(), live ? std::nullopt : std::optional<double>(2.0));
  }

  // The live cell made in the first pass of the loop still exists, with device-only talk on and
  // the warning "busy", which the next update has to clear.
  const auto live = sync.getVideoControlState(kLivePlayType, 5);
  sync.updateVideoControlState(kLivePlayType, 5, Update{.isDeviceTalkOnly = false});
  EXPECT_EQ(live->deviceTalkWarningMessage.value(), QString()) << "leaving device-only talk clears the warning";
  // Clearing and setting meet in one update, so the clearing must not wipe out the message that
  // arrives with it.
  sync.updateVideoControlState(kLivePlayType, 5,
                               Update{.isDeviceTalkOnly = false, .deviceTalkWarningMessage = QStringLiteral("new")});
  EXPECT_EQ(live->deviceTalkWarningMessage.value(), QStringLiteral("new")) << "a warning given with it wins";

  // Neither target has a state: key 6 was not assigned, and device settings keep no states at all.
  // Both calls must simply return.
  sync.updateVideoControlState(kLivePlayType, 6, Update{.isPlaying = true});
  sync.updateVideoControlState(kDeviceSetsPlayType, 5, Update{.isPlaying = true});
  EXPECT_FALSE(sync.getVideoControlState(kLivePlayType, 6)) << "an update never creates a cell";
}

// The action handler receives a key, an action name and a value but no play type, so the page in
// front decides which cell is meant. The same action can therefore work on one page and do nothing
// on another, as "talk" and "speed" do here.
TEST_F(SyncServiceTest, ControlActionsFollowThePageInFront) {
  struct Case {
    DesktopPlayMode mode;
    const char* action;
    QVariant value;
    bool changes;
  };
  // The value's type matters as well as the name. Speed accepts the integer 4 and the double 0.5,
  // but the strings "2" and "true" are ignored, not converted. The first row sends false because
  // key 11 starts out playing, and true would show no difference.
  const std::vector<Case> cases{
      {DesktopPlayMode::livePlayMode, "play_pause", QVariant(false), true},
      {DesktopPlayMode::cloudPlayMode, "listen", QVariant(true), true},
      {DesktopPlayMode::recordPlayMode, "record", QVariant(true), true},
      {DesktopPlayMode::livePlayMode, "talk", QVariant(true), true},
      {DesktopPlayMode::recordPlayMode, "talk", QVariant(true), false},
      {DesktopPlayMode::livePlayMode, "talk_device_only", QVariant(true), true},
      {DesktopPlayMode::livePlayMode, "talk_device_warning", QVariant(QStringLiteral("busy")), true},
      {DesktopPlayMode::cloudPlayMode, "talk_device_warning", QVariant(QStringLiteral("busy")), false},
      {DesktopPlayMode::livePlayMode, "talk_loading", QVariant(true), true},
      {DesktopPlayMode::recordPlayMode, "speed", QVariant(4), true},
      {DesktopPlayMode::cloudPlayMode, "speed", QVariant(0.5), true},
      {DesktopPlayMode::livePlayMode, "speed", QVariant(2.0), false},
      {DesktopPlayMode::deviceSetsMode, "play_pause", QVariant(false), false},
      {DesktopPlayMode::livePlayMode, "zoom", QVariant(true), false},
      {DesktopPlayMode::livePlayMode, "record", QVariant(QStringLiteral("true")), false},
      {DesktopPlayMode::recordPlayMode, "speed", QVariant(QStringLiteral("2")), false},
  };
  // What each action is seen on; everything starts the other way.
  auto observed = [](const VideoControlState& s) {
    // Empty optionals are flattened to the defaults of pages that have the control, false and 1.0,
    // so one comparison serves every page. A speed wrongly applied to a live cell would still
    // show, as 2.0 against 1.0.
    return std::vector<QVariant>{s.isPlaying.value(),        s.isListening.value(),
                                 s.isRecording.value(),      s.isTalking.value().value_or(false),
                                 s.isDeviceTalkOnly.value(), s.deviceTalkWarningMessage.value(),
                                 s.isOpeningTalk.value(),    s.playSpeed.value().value_or(1.0)};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " in mode " << static_cast<int>(c.mode));
    sync.switchPlayMode(c.mode);
    const int type = DeviceVideoSyncService::playModeToTypeMap.at(c.mode);
    const auto state = sync.assignDeviceToVideo(11, type);
    // Device settings return no state, so a detached one stands in. The service does not know it,
    // which makes it compare as unchanged.
    const auto cell = state ? state : std::make_shared<VideoControlState>();
    const auto before = observed(*cell);
    sync.handleVideoControlAction(11, QString::fromLatin1(c.action), c.value);
    sync.handleVideoControlAction(12, QString::fromLatin1(c.action), c.value);  // no cell: nothing
    EXPECT_EQ(observed(*cell) != before, c.changes);
    sync.removeVideoMapping(11, type);
  }
}

TEST_F(SyncServiceTest, SoundSyncMakesSureTheCellExists) {
  // Unlike updateVideoControlState, this call creates a missing cell, but not for key 0.
  sync.syncControlStateForVideoType(kLivePlayType, 0, {.isListening = true});
  EXPECT_EQ(sync.liveVideoControlStates.size(), 0u) << "no real cell";

  Notices replayMap(sync.replayVideoControlStates);
  sync.syncControlStateForVideoType(kRecordPlayType, 4,
                                    {.isListening = true, .enabledCtlWidget = false, .audioVolume = 40});
  const auto state = sync.getVideoControlState(kRecordPlayType, 4);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->isListening.value());
  EXPECT_FALSE(state->isListeningEnable.value());
  EXPECT_EQ(state->audioVolume.value(), 40);

  // Read after the creating call, so the comparison below covers the second call alone.
  const int notices = replayMap.count;
  // The two omitted fields behave differently: the enabled flag falls back to true and overwrites
  // the earlier false, whereas the volume is left at 40.
  sync.syncControlStateForVideoType(kRecordPlayType, 4, {.isListening = false});
  EXPECT_FALSE(state->isListening.value());
  EXPECT_TRUE(state->isListeningEnable.value()) << "enabled when not said otherwise";
  EXPECT_EQ(state->audioVolume.value(), 40) << "a volume not given stays";
  EXPECT_EQ(replayMap.count, notices + 1) << "the type's map is refreshed";
  // Refreshing the map must not swap the state object, since holders of the pointer would stop
  // seeing changes.
  EXPECT_EQ(sync.getVideoControlState(kRecordPlayType, 4), state);
}

TEST_F(SyncServiceTest, NewKeysCarryTheStateAndTheSelection) {
  const auto moved = sync.assignDeviceToVideo(1, kLivePlayType);
  sync.assignDeviceToVideo(2, kLivePlayType);
  sync.assignDeviceToVideo(9, kLivePlayType);
  moved->isListening.set(true);

  // The selection was {1, 2, 9}. Key 9 takes over the first place and its own later entry goes,
  // giving {9, 2} with no duplicate.
  sync.updateVideoKey(1, 9, kLivePlayType);
  EXPECT_EQ(sync.getVideoControlState(kLivePlayType, 9), moved) << "the new key's old state is replaced";
  EXPECT_FALSE(sync.getVideoControlState(kLivePlayType, 1));
  EXPECT_EQ(selected(kLivePlayType), (Keys{9, 2})) << "in the old key's place";

  // Key 1 lost its state in the rename above, and key 9 has one under live but not under cloud, so
  // neither call finds anything to move.
  sync.updateVideoKey(1, 3, kLivePlayType);
  sync.updateVideoKey(9, 3, kCloudPlayType);
  EXPECT_EQ(sync.liveVideoControlStates.size(), 2u) << "a key without state moves nothing";
  EXPECT_FALSE(sync.getVideoControlState(kLivePlayType, 3));

  // Storing under the new key and then erasing the old one would delete the state when both are
  // equal.
  sync.updateVideoKey(9, 9, kLivePlayType);
  EXPECT_EQ(sync.getVideoControlState(kLivePlayType, 9), moved) << "a key renamed to itself keeps its state";
  EXPECT_EQ(selected(kLivePlayType), (Keys{9, 2}));
}

TEST_F(SyncServiceTest, RemovingACellDropsItsStateAndItsFirstSelection) {
  sync.assignDeviceToVideo(5, kCloudPlayType);
  sync.assignDeviceToVideo(6, kCloudPlayType);
  sync.assignDeviceToVideo(5, kCloudPlayType);
  // The selection is {5, 6, 5} at this point. The state goes at once, but just the first 5 leaves
  // the list, so the key stays selected without a state.
  sync.removeVideoMapping(5, kCloudPlayType);
  EXPECT_FALSE(sync.getVideoControlState(kCloudPlayType, 5));
  EXPECT_EQ(selected(kCloudPlayType), (Keys{6, 5}));

  sync.assignDeviceToVideo(7, kRecordPlayType);
  // Empties the selection behind the service's back while the state remains. The counter is
  // created afterwards so that this write is not counted.
  sync.selectedVideoIndex.put(kRecordPlayType, {});
  Notices selection(sync.selectedVideoIndex);
  sync.removeVideoMapping(7, kRecordPlayType);
  EXPECT_FALSE(sync.getVideoControlState(kRecordPlayType, 7));
  EXPECT_EQ(selection.count, 0) << "a cell not selected says nothing about the selection";
}

TEST_F(SyncServiceTest, SwitchingPagesSetsTheModeAndTheCellDefaults) {
  EXPECT_EQ(sync.activePlayMode.value(), DesktopPlayMode::livePlayMode);
  const auto live = sync.assignDeviceToVideo(1, kLivePlayType);
  const auto replay = sync.assignDeviceToVideo(2, kRecordPlayType);
  // The four values contradict what each page expects, so that a page switch has something to
  // correct.
  live->isTalking.set(std::nullopt);
  live->playSpeed.set(2.0);
  replay->playSpeed.set(std::nullopt);
  replay->isTalking.set(true);

  Notices selection(sync.selectedVideoIndex);
  // Live is already the active mode, yet the first call has to do its work. Returning early merely
  // because the modes match would leave these defaults unset.
  sync.switchPlayMode(DesktopPlayMode::livePlayMode);
  EXPECT_EQ(live->isTalking.value(), std::optional<bool>(false))
      << "the first switch sets defaults, also to the same mode";
  EXPECT_EQ(live->playSpeed.value(), std::nullopt);
  EXPECT_EQ(selection.count, 1);
  sync.switchPlayMode(DesktopPlayMode::livePlayMode);
  EXPECT_EQ(selection.count, 1) << "later switches to the mode in front change nothing";

  sync.switchPlayMode(DesktopPlayMode::recordPlayMode);
  EXPECT_EQ(model::activePlayMode().value(), DesktopPlayMode::recordPlayMode) << "the desktop entries follow";
  EXPECT_EQ(replay->playSpeed.value(), std::optional<double>(1.0));
  EXPECT_EQ(replay->isTalking.value(), std::nullopt);
  EXPECT_EQ(sync.activePlayType(), kRecordPlayType);

  // Opening a replay page fills in a speed where there is none, so 4.0 survives a round trip
  // through two other pages.
  replay->playSpeed.set(4.0);
  sync.switchPlayMode(DesktopPlayMode::deviceSetsMode);
  sync.switchPlayMode(DesktopPlayMode::cloudPlayMode);
  sync.switchPlayMode(DesktopPlayMode::recordPlayMode);
  EXPECT_EQ(replay->playSpeed.value(), std::optional<double>(4.0)) << "a speed chosen stays";

  // A layout is stored under the mode in front at the time of the call. The cloud and device
  // settings pages were visited too, but no layout was chosen there, so they have no entry.
  sync.switchLayoutMode(LayoutMode::grid3x3);
  sync.switchPlayMode(DesktopPlayMode::livePlayMode);
  sync.switchLayoutMode(LayoutMode::layout8);
  EXPECT_EQ((std::map<DesktopPlayMode, LayoutMode>(sync.currentLayoutMode.value())),
            (std::map<DesktopPlayMode, LayoutMode>{{DesktopPlayMode::livePlayMode, LayoutMode::layout8},
                                                   {DesktopPlayMode::recordPlayMode, LayoutMode::grid3x3}}));
}

}  // namespace sync_service_test
}  // namespace widgets
