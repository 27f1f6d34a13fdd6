/*
 * Checks, through tables of inputs and expected results, how a cover image's path is built from
 * folder, device id and channel, and how a channel is read back from playback addresses. A path is
 * expected only when each part is usable. The addresses include remote segment URLs and local
 * cache paths.
 */
#include <gtest/gtest.h>

#include "pages/app_cloud_play/cloud_cover_file.h"

namespace pages::cloud_play {
namespace {

TEST(CloudCoverFile, NamesOnlyPlainIdsInAFolderAndChannelZeroOfADevice) {
  struct Row {
    const char* folder;
    const char* id;
    bool isNvr;
    int channel;
    std::optional<QString> cover;
  };
  // An NVR's channel becomes a suffix, so NVR1 on channel 2 gives cloud_NVR1_2.jpg; the other
  // device gets no suffix and no cover for channel 1.
  const Row rows[] = {
      {"/c", "CAM1", false, 0, QStringLiteral("/c/cloud_CAM1.jpg")},
      {"/c", "CAM1", false, 1, std::nullopt},
      {"/c", "NVR1", true, 2, QStringLiteral("/c/cloud_NVR1_2.jpg")},
      {"/c", "NVR1", true, 0, QStringLiteral("/c/cloud_NVR1_0.jpg")},
      {"", "CAM1", false, 0, std::nullopt},
      {"/c", "../x", false, 0, std::nullopt},
      {"/c", "", false, 0, std::nullopt},
      {"/c", "NVR1", true, -1, std::nullopt},
  };
  for (const Row& row : rows)
    EXPECT_EQ(cloudCoverFile(row.folder, row.id, row.isNvr, row.channel), row.cover) << row.id << " " << row.channel;
}

TEST(CloudCoverFile, TheChannelOfReplayAddresses) {
  const std::pair<const char*, std::optional<int>> rows[] = {
      {"https://h/cloud/2/ts/a.ts?token=x", 2},
      {"https://h/ts/a.ts", std::nullopt},  // "ts" is the first part
      {"https://h/cloud/x/ts/a.ts", std::nullopt},
      {"https://h/cloud/2/a.ts", std::nullopt},
      {"C:\\cache\\3\\ts\\a.ts", 3},
      {"/tmp/cache/D1_4_1700000000000.m3u8", 4},  // a local unite playlist
      {"/tmp/cache/D1_4_1700000000000_merged_3.m3u8", 4},
  };
  for (const auto& [url, channel] : rows) EXPECT_EQ(cloudPlaybackUrlChannel(url), channel) << url;
  // Without the NVR flag the result is 0 although the address names channel 2. With it, an address
  // that has no channel is passed over, and 0 is the fallback when none has one.
  EXPECT_EQ(cloudCoverChannelForPlaybackUrls(false, {"https://h/cloud/2/ts/a.ts"}), 0);
  EXPECT_EQ(cloudCoverChannelForPlaybackUrls(true, {"https://h/a.mp4", "https://h/cloud/2/ts/a.ts"}), 2);
  EXPECT_EQ(cloudCoverChannelForPlaybackUrls(true, {"https://h/a.mp4"}), 0);
}

}  // namespace
}  // namespace pages::cloud_play
