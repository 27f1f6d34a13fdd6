// Two single-segment unite playlists of one channel whose segments cloudsim serves are
// merged into one playlist that FFmpeg opens and plays through.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "model/records/cloud_video_group_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "video_world.h"
#include "widgets/timeline/record_file_timeline.h"

namespace model::testing {
namespace {

class CloudPlaylistMergeTest : public VideoCloudTest {
 protected:
  // The world's 4 s segments of the unite camera start at 08:00:00 and 08:00:05.
  static std::string segmentPath(int64_t start) {
    // The name carries start and end in milliseconds, so the end is the start plus 4000. The
    // 08:00:00 segment ends at 08:00:04, which leaves a one-second gap before the next one.
    return "/files/seg_" + std::to_string(start) + "_" + std::to_string(start + 4000) + ".ts";
  }
  static std::string segmentAddress(int64_t start) { return sim().baseUrl() + segmentPath(start); }
};

// A complete playlist of one 4-second segment. The address is absolute, so the playlist works from
// any local directory.
std::string singleSegmentPlaylist(int targetDuration, const std::string& address) {
  return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + std::to_string(targetDuration) +
         "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:4.0,\n" + address + "\n#EXT-X-ENDLIST\n";
}

TEST_F(CloudPlaylistMergeTest, TwoPlaylistsOfOneChannelMergeIntoOneThatFfmpegPlays) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string first = segmentAddress(at(8, 0, 0));
  const std::string second = segmentAddress(at(8, 0, 5));
  std::vector<std::string> paths;
  // The target durations differ, 4 and 6, so the merged header shows which one was taken.
  for (const auto& [name, target, address] : {std::tuple{"cam_0_1700000000.m3u8", 4, first},
                                              std::tuple{"cam_0_1700000005.m3u8", 6, second}}) {
    const QString path = dir.filePath(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(singleSegmentPlaylist(target, address)));
    paths.push_back(path.toStdString());
  }
  auto group = std::make_shared<CloudVideoGroupModel>(kUcsDevice, nlohmann::ordered_json::object());
  group->isAovFile = true;
  widgets::RecordFileTimeline entry;
  entry.fileName = "20240305080000_010.mp4";
  entry.usrData = group;
  const auto prepared = pages::AppCloudPlayLogic::_prepareCloudReplaySourceUrls(entry, paths, true, true);
  ASSERT_TRUE(prepared.ok()) << prepared.errorMessage;
  // The merged file lies beside its sources and takes the first one's name plus the number of
  // playlists merged, here 2.
  const std::string merged = dir.filePath("cam_0_1700000000_merged_2.m3u8").toStdString();
  ASSERT_EQ(*prepared.value, std::vector<std::string>{merged});

  QFile file(QString::fromStdString(merged));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The merge writes its own header with the larger target duration, then both segments in input
  // order and a single end mark.
  const std::string golden = "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-INDEPENDENT-SEGMENTS\n"
                             "#EXT-X-TARGETDURATION:6\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:4.0,\n" +
                             first + "\n#EXTINF:4.0,\n" + second + "\n#EXT-X-ENDLIST\n";
  EXPECT_EQ(file.readAll().toStdString(), golden);

  QProcess ffprobe;
  // FFmpeg restricts the protocols a local playlist may open, so the network ones its segments
  // need are listed here.
  ffprobe.start("ffprobe", {"-v", "error", "-protocol_whitelist", "file,crypto,data,https,tls,tcp", "-show_entries",
                            "format=duration", "-of", "csv=p=0", QString::fromStdString(merged)});
  ASSERT_TRUE(ffprobe.waitForFinished(60000));
  ASSERT_EQ(ffprobe.exitCode(), 0) << ffprobe.readAllStandardError().toStdString();
  const double duration = ffprobe.readAllStandardOutput().trimmed().toDouble();
  // Two segments of 4.0 s give 8 s; the second of wall-clock time between them does not count.
  EXPECT_NEAR(duration, 8.0, 0.5);
  // The duration can come from the playlist's EXTINF lines alone, so the server's log is checked
  // for the segment too.
  EXPECT_FALSE(requestsSinceStart(segmentPath(at(8, 0, 5))).empty()) << "the second segment was fetched";
}

}  // namespace
}  // namespace model::testing
