// The device-recording file panel's adapter over a real controller: the ids of a camera
// and of an NVR channel, what counts as playing, when opening the panel reloads, the
// forms the panel reads of the tab's state, and the record types' colours and glyphs.
#include <gtest/gtest.h>

#include "local_list_world.h"
#include "pages/app_loca_play/local_record_types.h"
#include "player_binding/video_control_state.h"
#include "widgets/timeline/replay_file_panel_refresh_policy.h"

namespace pages {
namespace {

using LocalFilePanelAdapterTest = testworld::LocalListWorld;
using testworld::kDay;

// A camera has one id for both questions, while the channel has "NVR1_2" as its device id and
// "NVR1" as its main id. The rest of the test turns on which of the two each lookup uses.
TEST_F(LocalFilePanelAdapterTest, AnNvrChannelIsKeyedByItsChannelAndPlaysUnderItsNvr) {
  EXPECT_EQ(adapter_->deviceIdOf(*camera_), "CAM1");
  EXPECT_EQ(adapter_->mainIdOf(*camera_), "CAM1");
  EXPECT_EQ(adapter_->deviceIdOf(*channel_), "NVR1_2");
  EXPECT_EQ(adapter_->mainIdOf(*channel_), "NVR1");

  // Nothing plays: no name (never a null), not active.
  EXPECT_EQ(adapter_->currentPlayingFileName(*channel_), "");
  EXPECT_FALSE(adapter_->isPlaybackActive(*channel_));
  EXPECT_EQ(adapter_->currentPlaybackSecondOfDay(*channel_), std::nullopt);

  // The control state is the NVR's; a playing one under the channel's own id counts not.
  auto playing = std::make_shared<player_binding::VideoControlState>();
  playing->isPlaying.set(true);
  state().deviceControlStates.put("NVR1_2", playing);
  EXPECT_FALSE(adapter_->isPlaybackActive(*channel_));
  // The same object is now stored under both ids, so the single set(false) further down stops it
  // under both.
  state().deviceControlStates.put("NVR1", playing);
  EXPECT_TRUE(adapter_->isPlaybackActive(*channel_));
  EXPECT_FALSE(adapter_->isPlaybackActive(*camera_));

  // Paused, with the channel's file still named: active all the same.
  playing->isPlaying.set(false);
  // Nothing plays and no file is named yet, so the channel is inactive; the name and progress set
  // next are what make it active again.
  EXPECT_FALSE(adapter_->isPlaybackActive(*channel_));
  state().currentPlayingFileName["NVR1_2"] = "20240305101500_010.mp4";
  // Progress counts seconds of the day: 10:15:00, the start in the file name, is 10 * 3600 + 15 *
  // 60 = 36900. Name and progress are kept under the channel's id, unlike the control state.
  state().devicePlayProgress.put("NVR1_2", 36900);
  EXPECT_TRUE(adapter_->isPlaybackActive(*channel_));
  EXPECT_EQ(adapter_->currentPlayingFileName(*channel_), "20240305101500_010.mp4");
  EXPECT_EQ(adapter_->currentPlaybackSecondOfDay(*channel_), 36900);
}

TEST_F(LocalFilePanelAdapterTest, OpeningReloadsWithoutADayAndNeverWhileLoading) {
  state().selectDateTime.set(std::nullopt);
  EXPECT_TRUE(adapter_->shouldAutoRefreshOnOpen(*camera_));

  state().selectDateTime.set(QDateTime(kDay, QTime(0, 0)));
  EXPECT_TRUE(adapter_->shouldAutoRefreshOnOpen(*camera_)) << "never loaded";
  // The loading flag outranks the missing load time: the camera that was due for a reload a moment
  // ago must now wait.
  state().deviceLoadingStates.put("CAM1", true);
  EXPECT_FALSE(adapter_->shouldAutoRefreshOnOpen(*camera_));
  state().deviceLoadingStates.put("CAM1", false);

  const std::string key = widgets::ReplayTimelineFilePanelRefreshPolicy::loadKey("CAM1", kDay);
  // The clock stands at 12:00:00, so this stamp is 11:55:01 and still fresh. One second older, at
  // 11:55:00, the list is due: an age of exactly 300 s already counts as stale.
  state().replayFileListLoadedAt[key] = clock_.now().addSecs(-299);
  EXPECT_FALSE(adapter_->shouldAutoRefreshOnOpen(*camera_)) << "loaded 299 s ago";
  state().replayFileListLoadedAt[key] = clock_.now().addSecs(-300);
  EXPECT_TRUE(adapter_->shouldAutoRefreshOnOpen(*camera_)) << "loaded 300 s ago";
  // The age is now -60 s, which a plain check for 300 s or more would take as fresh, so a future
  // stamp needs a case of its own.
  state().replayFileListLoadedAt[key] = clock_.now().addSecs(60);
  EXPECT_TRUE(adapter_->shouldAutoRefreshOnOpen(*camera_)) << "a load in the future";
  // The channel's own key, not its NVR's.
  state().replayFileListLoadedAt[widgets::ReplayTimelineFilePanelRefreshPolicy::loadKey("NVR1", kDay)] =
      clock_.now();
  // NVR1 was stamped at this very moment, yet NVR1_2 has no stamp, so the channel still reloads.
  EXPECT_TRUE(adapter_->shouldAutoRefreshOnOpen(*channel_));
}

TEST_F(LocalFilePanelAdapterTest, TheStateReachesThePanelInItsFormsAndTheDaysItWritesComeBack) {
  state().recordType["NVR1_2"] = LocalRecordSource::nvrCachedCopy;
  state().recordType["CAM1"] = LocalRecordSource::cardTimeline;
  // The panel gets the enum as plain numbers: cardTimeline is 1 and nvrCachedCopy is 4.
  EXPECT_EQ(adapter_->recordType(), (std::map<std::string, int>{{"CAM1", 1}, {"NVR1_2", 4}}));
  state().currentDownloadBytes["CAM1"] = std::make_shared<core::Rx<int64_t>>(4096);
  EXPECT_EQ(adapter_->currentDownloadBytes(), (std::map<std::string, int64_t>{{"CAM1", 4096}}));

  state().deviceRecordingDates.put("CAM1", {QDateTime(kDay, QTime(0, 0))});
  // This must stay a reference: a put() on a copy would not reach the tab's state, which is read
  // back below.
  auto& days = adapter_->deviceRecordingDates();
  ASSERT_NE(days.find("CAM1"), nullptr);
  EXPECT_EQ(*days.find("CAM1"), (std::vector<std::string>{"2024-3-5"}));
  days.put("CAM1", {"2024-3-5", "2024-3-4"});
  const auto* back = state().deviceRecordingDates.find("CAM1");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*back, (std::vector<QDateTime>{QDateTime(kDay, QTime(0, 0)), QDateTime(kDay.addDays(-1), QTime(0, 0))}));

  // The batch's flags and marks are the state's own objects.
  EXPECT_EQ(&adapter_->checkedFileKeys(), &state().localReplayCheckedFileKeys);
  // Addresses are compared, not values: an equal copy would pass a value check but miss later
  // changes made on the other side.
  EXPECT_EQ(&adapter_->batchCancelRequested(), &state().localReplayBatchCancelRequested);
  EXPECT_EQ(&adapter_->lastExportDir(), &state().localReplayLastExportDir);
  EXPECT_EQ(&adapter_->controlState(), &controller_->panelControlState());
  EXPECT_FALSE(adapter_->shouldShowInactiveDownloadProgress());
  EXPECT_FALSE(adapter_->activeDownloadFileMeansCaching());
  EXPECT_EQ(adapter_->cacheProgressTotalScale(), 1.0);
}

TEST_F(LocalFilePanelAdapterTest, RecordTypesGiveTheirColourGlyphAndName) {
  struct Row {
    int type;
    QRgb colour;
    RecordGlyph glyph;
  };
  // Types 20 and 21 sit on either side of a change of colour and glyph, 17 and 20 share both, and
  // 22 and -1 share one pair. Type 0 has that pair's glyph but its own colour. QRgb is 0xAARRGGBB,
  // so the leading FF means opaque.
  const Row rows[] = {
      {0, 0xFF2195F3, RecordGlyph::videoCamera}, {13, 0xFF3DA5D9, RecordGlyph::infinity},
      {17, 0xFF26A69A, RecordGlyph::child},      {20, 0xFF26A69A, RecordGlyph::child},
      {21, 0xFF00BFA5, RecordGlyph::recordDot},  {22, 0xFF00E196, RecordGlyph::videoCamera},
      {-1, 0xFF00E196, RecordGlyph::videoCamera},
  };
  const auto colourOf = adapter_->getFileTypeColor();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    widgets::RecordFileTimeline file;
    file.fileType = row.type;
    EXPECT_EQ(adapter_->getRecordFileColor(file).rgba(), row.colour);
    EXPECT_EQ(colourOf(row.type).rgba(), row.colour);
    EXPECT_EQ(local_play::localRecordTypeGlyph(row.type), row.glyph);
    EXPECT_EQ(adapter_->recordCategoryLabel(file), local_play::localReplayRecordTypeName(row.type));
    EXPECT_FALSE(adapter_->recordCategoryIcon(file).isNull());
  }
}

}  // namespace
}  // namespace pages
