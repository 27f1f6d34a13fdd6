/*
 * Checks the small value helpers of cloud replay: time texts, progress, file name comparison,
 * source keys, the choice of demuxer, entry lengths, command results and export names. They are
 * plain functions over values and timeline entries, so the tests need neither player nor event
 * loop. Most rows sit on a limit, where a helper either clamps, falls back to another field or
 * gives no value.
 */
#include <gtest/gtest.h>

#include "model/records/cloud_video_group_model.h"
#include "model/records/message_model.h"
#include "pages/app_cloud_play/cloud_replay_command_result.h"
#include "pages/app_cloud_play/cloud_replay_values.h"
#include "pages/common/replay_timeline_lookup.h"

namespace pages::cloud_play {
namespace {

TEST(CloudReplayValues, TimeTexts) {
  // 36900 is 10 x 3600 + 15 x 60. The clock text clamps to 0 through 86400, while the compact text
  // gives nothing outside that range and turns 86400 into 000000.
  const std::vector<std::tuple<long long, std::string, std::optional<std::string>>> cases = {
      {0, "00:00:00", "000000"},       {36900, "10:15:00", "101500"}, {86399, "23:59:59", "235959"},
      {86400, "24:00:00", "000000"},   {-1, "00:00:00", std::nullopt}, {86401, "24:00:00", std::nullopt}};
  for (const auto& [seconds, clock, compact] : cases) {
    EXPECT_EQ(replayClockText(seconds), clock) << seconds;
    EXPECT_EQ(secondsToTimeString(seconds), compact) << seconds;
  }
}

TEST(CloudReplayValues, ProgressShowsCompleteOnlyWhenDone) {
  // A full share alone still shows 0.99; only the second argument, true when done, gives 1.0.
  // Negative values and NaN become 0.
  EXPECT_DOUBLE_EQ(cacheDisplayProgress(1.0), 0.99);
  EXPECT_DOUBLE_EQ(cacheDisplayProgress(0.5), 0.5);
  EXPECT_DOUBLE_EQ(cacheDisplayProgress(-2), 0.0);
  EXPECT_DOUBLE_EQ(cacheDisplayProgress(std::nan("")), 0.0);
  EXPECT_DOUBLE_EQ(cacheDisplayProgress(0.2, true), 1.0);
}

TEST(CloudReplayValues, SameFileAfterNormalising) {
  // Separators and letter case are evened out, and a bare name matches the same name at the end of
  // a path.
  EXPECT_TRUE(isTargetFileName("20240305101500_100.kq", "C:\\cache\\D1//20240305101500_100.KQ"));
  EXPECT_TRUE(isTargetFileName("a.mp4", "a.mp4"));
  EXPECT_FALSE(isTargetFileName("a.mp4", "a.kq"));
  EXPECT_FALSE(isTargetFileName("x/a.kq", "x/b.kq"));
}

TEST(CloudReplayValues, SourceKeysAndModeFlag) {
  EXPECT_EQ(cloudReplaySourceKey(SourceKind::local, "f.kq"), "local:f.kq");
  // The key is kind, file name and URLs, with the URLs joined by a bar, so the same file from
  // other addresses gets another key. A segment adds its index before them.
  EXPECT_EQ(cloudReplaySourceKey(SourceKind::message, "f.mp4", {"u1", "u2"}), "message:f.mp4:u1|u2");
  EXPECT_EQ(cloudReplaySourceKey(SourceKind::aov, "f.mp4", {"u"}), "aov:f.mp4:u");
  EXPECT_EQ(cloudReplaySourceKey(SourceKind::cloud, "f.kq", {}), "cloud:f.kq:");
  EXPECT_EQ(cloudReplaySourceKey(SourceKind::segment, "f.kq", {"s2"}, 2), "segment:f.kq:2:s2");

  widgets::RecordFileTimeline entry;
  entry.fileName = "20240305101500_100.kq";
  auto group = std::make_shared<model::CloudVideoGroupModel>("D1", nlohmann::ordered_json::object());
  // The entry shares the group, so setting isAovFile afterwards changes what usesMediaDemuxer
  // sees.
  entry.usrData = group;
  EXPECT_FALSE(usesMediaDemuxer(entry));
  group->isAovFile = true;
  EXPECT_TRUE(usesMediaDemuxer(entry));
  // For a message of the device id CloudLocalFile the .MP4 name makes the entry an AOV one,
  // whatever its letter case.
  auto local = std::make_shared<model::MessageModel>(std::nullopt, QDateTime(), model::MessageType(2), "CloudLocalFile",
                                                     false, true, nullptr, std::nullopt, std::nullopt, std::nullopt);
  entry.usrData = local;
  entry.fileName = "20240305101500_100.MP4";
  EXPECT_TRUE(isAovTimelineEntry(entry));
  entry.usrData = std::monostate{};
  EXPECT_FALSE(isAovTimelineEntry(entry));
  // Without attached data the entry is no AOV one, yet the extension alone still calls for the
  // demuxer.
  EXPECT_TRUE(usesMediaDemuxer(entry));
}

TEST(CloudReplayValues, DurationAndResultDataOrder) {
  widgets::RecordFileTimeline entry;
  entry.startTime = 100;
  entry.endTime = 100;
  entry.duration = 7;
  // Start and end are equal, so the stated duration of 7 is used. A real span wins over it below:
  // 160 - 100 = 60. An end before the start with no duration gives 0, not a negative length.
  EXPECT_EQ(replayEntryDurationSeconds(entry), 7);
  entry.endTime = 160;
  EXPECT_EQ(replayEntryDurationSeconds(entry), 60);
  entry.endTime = 0;
  entry.duration = 0;
  EXPECT_EQ(replayEntryDurationSeconds(entry), 0);

  auto result = CloudReplayCommandResult::failure("cloud_replay_url_not_found", "m", {{"deviceId", "D1"}, {"deviceName", "n"}});
  // The new deviceId overwrites the value in its old place and fileName is appended, so the order
  // of the keys stays stable.
  result.withData({{"fileName", "f"}, {"deviceId", "D2"}});
  std::vector<std::string> keys;
  for (auto it = result.data.begin(); it != result.data.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"deviceId", "deviceName", "fileName"}));
  EXPECT_EQ(result.data["deviceId"], "D2");
  EXPECT_FALSE(result.ok);
}

}  // namespace
}  // namespace pages::cloud_play

namespace pages::cloud_play {
namespace {

TEST(CloudExportNames, TheMp4NameInTheFolder) {
  struct Row {
    const char* folder;
    const char* file;
    std::optional<std::string> target;
  };
  // The folder is trimmed and loses its trailing slash or backslash, but a lone / is kept, hence
  // //c1.mp4. Only lower-case .kq is replaced and only lower-case .mp4 is left as it is; every
  // other name gets .mp4 appended. A blank folder gives no path.
  const Row rows[] = {
      {"/out/", "c1.kq", "/out/c1.mp4"},        {"/out", "c1.mp4", "/out/c1.mp4"},
      {" /out\\ ", "c1", "/out/c1.mp4"},        {"/out", "c1.KQ", "/out/c1.KQ.mp4"},
      {"/out", "c1.MP4", "/out/c1.MP4.mp4"},    {"/", "c1.kq", "//c1.mp4"},
      {"  ", "c1.kq", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(cloudExportTargetPath(row.folder, row.file), row.target) << row.file;
  EXPECT_EQ(cloudCacheSourceText("c1.kq", {}), "c1.kq");
  // Name and URLs are joined by commas; without URLs the name stands alone.
  EXPECT_EQ(cloudCacheSourceText("c1.kq", {"https://h/a", "https://h/b"}), "c1.kq,https://h/a,https://h/b");
}

}  // namespace
}  // namespace pages::cloud_play
