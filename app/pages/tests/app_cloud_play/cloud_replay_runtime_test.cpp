/*
 * Drives the per-device bookkeeping of cloud replay starts without a real player. beginStart
 * returns a ticket, and the later calls judge that ticket, or a player answer for its device,
 * against the newest start. In a test the order of the calls is the scenario, and each test builds
 * its own runtime, so no state passes between them. The other tests cover stateless helpers that
 * choose a layout, find the segment holding a given second and split player event names.
 */
#include <gtest/gtest.h>

#include "pages/app_cloud_play/cloud_replay_runtime.h"

namespace pages::cloud_play {
namespace {

using player_binding::LayoutMode;

// A new start supersedes the earlier one of the same device without any stop in between, and the
// requested name follows the newest.
TEST(CloudReplayRuntime, TwoQuickStartsCancelTheFirst) {
  CloudReplayRuntime runtime;
  const auto first = runtime.beginStart("D1", "a.kq");
  const auto second = runtime.beginStart("D1", "b.kq");
  EXPECT_FALSE(runtime.isCurrent(first, true));
  EXPECT_TRUE(runtime.isCurrent(second, true));
  EXPECT_FALSE(runtime.isCurrent(second, false));  // deselected meanwhile
  EXPECT_EQ(runtime.currentFileName("D1"), "b.kq");
  // Another device's starts do not touch this one's.
  (void)runtime.beginStart("D2", "c.kq");
  EXPECT_TRUE(runtime.isCurrent(second, true));
}

TEST(CloudReplayRuntime, StopDuringTheLookupAndALatePlayerAnswer) {
  CloudReplayRuntime runtime;
  const auto start = runtime.beginStart("D1", "a.kq");
  // The stop spoils the ticket and empties the requested name, so an answer still on its way
  // cannot revive the replay.
  runtime.markStopRequested("D1");
  EXPECT_FALSE(runtime.isCurrent(start, true));
  EXPECT_EQ(runtime.currentFileName("D1"), "");
  EXPECT_EQ(runtime.afterNativeStart(start, true), AfterNativeStart::quitDropRequested);
  // A late "CloudRecordPlayOK" of the stopped device is quit and its texture freed.
  EXPECT_EQ(runtime.onPlayOk("D1", true), PlayOkAction::quitAndClear);
  // D9 was never started, and its answer is handled like that of a stopped device.
  EXPECT_EQ(runtime.onPlayOk("D9", false), PlayOkAction::quitAndClear);
}

TEST(CloudReplayRuntime, AnswersOfSupersededStarts) {
  CloudReplayRuntime runtime;
  const auto first = runtime.beginStart("D1", "a.kq");
  // Records that this start has been handed to the player. Play answers are accepted only once the
  // newest start is marked this way, as the second half of the test shows.
  runtime.markNativeStart(first);
  EXPECT_EQ(runtime.afterNativeStart(first, true), AfterNativeStart::keepAnswer);
  EXPECT_EQ(runtime.onPlayOk("D1", true), PlayOkAction::accept);

  const auto second = runtime.beginStart("D1", "b.kq");
  // The first's texture arrives after the second began: quit it, keep the new request.
  EXPECT_EQ(runtime.onPlayOk("D1", true), PlayOkAction::quitAndClearKeepRequested);
  // The first ticket is stale although its native call succeeded, so its playback is quit. The
  // name b.kq stays requested because the second start has not reached the player yet.
  EXPECT_EQ(runtime.afterNativeStart(first, true), AfterNativeStart::quitKeepRequested);
  runtime.markNativeStart(second);
  // The second reached the player before the first's answer came back: leave it be.
  EXPECT_EQ(runtime.afterNativeStart(first, true), AfterNativeStart::yieldToNewer);
  EXPECT_EQ(runtime.onPlayOk("D1", true), PlayOkAction::accept);
}

TEST(CloudReplayRuntime, MarksClearsAndFailedStarts) {
  CloudReplayRuntime runtime;
  const auto start = runtime.beginStart("D1", "a.kq");
  // Fills the playing name, offset and source key. These are kept apart from the requested name
  // that beginStart sets.
  runtime.markStarted("D1", 30, "a.kq", "cloud:a.kq:u");
  EXPECT_EQ(runtime.playingFileName("D1"), "a.kq");
  EXPECT_EQ(runtime.sourceKey("D1"), "cloud:a.kq:u");
  EXPECT_EQ(runtime.seekOffset("D1"), 30);
  // Folder and letter case are ignored, so the full path C:\x\a.KQ still counts as a.kq.
  EXPECT_TRUE(runtime.isCurrentFileEvent("D1", "C:\\x\\a.KQ"));
  EXPECT_FALSE(runtime.isCurrentFileEvent("D1", "b.kq"));

  (void)runtime.beginStart("D1", "b.kq");
  // With true the playing name and the source key go while the requested b.kq stays; with false
  // the requested name goes too.
  runtime.clear("D1", true);
  EXPECT_EQ(runtime.playingFileName("D1"), "");
  EXPECT_EQ(runtime.currentFileName("D1"), "b.kq");
  EXPECT_FALSE(runtime.sourceKey("D1"));
  runtime.clear("D1", false);
  EXPECT_EQ(runtime.currentFileName("D1"), "");
  // With neither a playing nor a requested name there is nothing to compare with, so the event is
  // let through.
  EXPECT_TRUE(runtime.isCurrentFileEvent("D1", "anything.kq"));

  // A start that fails before the native call drops its name, but not a newer one's.
  const auto failed = runtime.beginStart("D1", "c.kq");
  runtime.dropRequestedFile(failed);
  EXPECT_EQ(runtime.currentFileName("D1"), "");
  const auto old = runtime.beginStart("D1", "d.kq");
  (void)runtime.beginStart("D1", "e.kq");
  runtime.dropRequestedFile(old);
  EXPECT_EQ(runtime.currentFileName("D1"), "e.kq");
  (void)start;

  // D1 still has e.kq requested here, so this also shows that a pending request is dropped.
  runtime.clearAll();
  EXPECT_FALSE(runtime.holdsAnything());
}

TEST(CloudReplayLayout, CapacityForTheSourceCount) {
  struct Case {
    LayoutMode current;
    int flag, sources;
    std::optional<LayoutMode> target;
  };
  // A target is given only when the flag is 1, there are at least three sources and the current
  // layout has too few cells. The rows then take the smallest of 4, 6 and 8 cells that fits, with
  // 8 as the cap, so 9 sources still give layout8. No target means the layout stays: nine cells
  // already hold 8 sources.
  const std::vector<Case> cases = {
      {LayoutMode::single, 1, 3, LayoutMode::grid2x2}, {LayoutMode::single, 1, 7, LayoutMode::layout8},
      {LayoutMode::single, 1, 9, LayoutMode::layout8}, {LayoutMode::grid2x2, 1, 5, LayoutMode::layout6},
      {LayoutMode::single, 1, 2, std::nullopt},        {LayoutMode::single, 0, 7, std::nullopt},
      {LayoutMode::grid3x3, 1, 8, std::nullopt},       {LayoutMode::grid2x2, 1, 4, std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(layoutForSourceCount(c.current, c.flag, c.sources), c.target)
        << player_binding::indexOf(c.current) << " " << c.flag << " " << c.sources;
  EXPECT_EQ(layoutCellCount(LayoutMode::grid8x8), 64);
}

TEST(CloudReplaySegments, IndexAndOffset) {
  // A span includes its start but not its end. Second 120 therefore belongs to the third span with
  // offset 0, and 180 belongs to none.
  const std::vector<SegmentSpan> segments = {{0, 60}, {60, 120}, {120, 180}};
  const auto index = querySegmentIndex(segments, 120);
  ASSERT_EQ(index, 2u);
  EXPECT_EQ(segmentOffsetSeconds(segments[*index], 120), 0);
  EXPECT_EQ(querySegmentIndex(segments, 59), 0u);
  EXPECT_EQ(querySegmentIndex(segments, 180), std::nullopt);
  // A span without a start cannot hold a second, so it is passed over although its end lies after
  // 5.
  EXPECT_EQ(querySegmentIndex({{std::nullopt, 90}, {10, 90}}, 5), 1u);
  EXPECT_EQ(querySegmentIndex({}, 0), std::nullopt);
  // The offset is limited to the segment's length: 500 - 100 is 400, cut to 130 - 100 = 30.
  // Without an end the length is unknown and the offset is 0.
  EXPECT_EQ(segmentOffsetSeconds({100, 130}, 500), 30);
  EXPECT_EQ(segmentOffsetSeconds({100, std::nullopt}, 500), 0);
}

// A day index gives a group's segments in epoch seconds; the offset asked for is seconds
// into the recording: 180 s into a group of two two-minute segments is 60 s into the
// second.
TEST(CloudReplaySegments, EpochTimesBecomeSecondsOfTheRecording) {
  const int64_t groupStart = 1797760800;
  const auto spans = recordingSegmentSpans({{groupStart, groupStart + 120}, {groupStart + 120, groupStart + 240}},
                                           std::to_string(groupStart));
  const auto index = querySegmentIndex(spans, 180);
  ASSERT_EQ(index, 1u);
  EXPECT_EQ(segmentOffsetSeconds(spans[*index], 180), 60);
  EXPECT_EQ(querySegmentIndex(spans, 240), std::nullopt);
  // The end is rebased to 5 even though the start is missing.
  EXPECT_EQ(recordingSegmentSpans({{std::nullopt, groupStart + 5}}, std::to_string(groupStart))[0].end, 5);
  // When the group's start cannot be read as a number there is nothing to subtract, so the epoch
  // times pass through unchanged.
  for (const std::optional<std::string>& unread : {std::optional<std::string>(), std::optional<std::string>("x1"),
                                                   std::optional<std::string>("")})
    EXPECT_EQ(recordingSegmentSpans({{groupStart, groupStart + 1}}, unread)[0].start, groupStart) << unread.value_or("none");
}

TEST(CloudReplayEvents, FileEventNamesAndPositions) {
  using Split = std::optional<std::pair<std::string, std::string>>;
  // The cut is at the first underscore; the file name keeps its own.
  EXPECT_EQ(splitCloudFileEvent("CloudFilePlayEnd_20240305101500_100.kq"),
            (Split{{"CloudFilePlayEnd", "20240305101500_100.kq"}}));
  // Both halves must be present, and so must the underscore.
  EXPECT_EQ(splitCloudFileEvent("CloudFileLoadBreak_"), std::nullopt);
  EXPECT_EQ(splitCloudFileEvent("_x"), std::nullopt);
  EXPECT_EQ(splitCloudFileEvent("CloudFile"), std::nullopt);
  // A line break in the name part makes the whole text no event.
  EXPECT_EQ(splitCloudFileEvent(std::string("CloudFilePlayEnd_a\nb")), std::nullopt);
  // Valid positions are 0 to 15, sixteen cells in all.
  EXPECT_TRUE(isCellPosition(0));
  EXPECT_TRUE(isCellPosition(15));
  EXPECT_FALSE(isCellPosition(16));
  EXPECT_FALSE(isCellPosition(-1));
}

}  // namespace
}  // namespace pages::cloud_play
