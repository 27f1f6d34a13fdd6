/*
 * Checks how the addresses to play are found: the segment key for a message, the URL list for a
 * device, the number of interleaved streams, and the merging of consecutive AOV playlists into one
 * local file. The merge tests write real playlists into a temporary folder and read the result
 * back, since both the file names and the contents decide whether and how a merge happens.
 * shouldMergeSequentialAovM3u8 is the check, mergeSequentialAovM3u8 does the work, and
 * prepareAovPlaybackUrls gives back either the merged path, the unchanged inputs or an error. The
 * last test covers the window of entries handed to an AOV lookup.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "model/records/cloud_video_group_model.h"
#include "model/records/message_model.h"
#include "pages/app_cloud_play/cloud_replay_sources.h"

namespace pages::cloud_play {
namespace {

using Json = nlohmann::ordered_json;

// Builds one segment of a day index, with its times in seconds of the day.
Json segment(const char* key, int start, int end, const char* mark = "") {
  return Json{{"key", key}, {"start_index", start}, {"end_index", end}, {"eventMark", mark}};
}

TEST(CloudSegmentKey, MarkThenSpanThenNextStart) {
  // The last two items are malformed on purpose: a plain string, and an "original" that is not a
  // list. The lookup has to step over them without failing.
  const Json day = Json::array({Json{{"original", Json::array({segment("k950", 35400, 35940), segment("k1005", 36300, 36600)})}},
                                Json{{"original", Json::array({segment("", 36000, 36010, "ev-F1"), segment("k11", 39600, 39700, "ev-D9")})}},
                                Json("not an item"), Json{{"original", "not a list"}}});
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    int64_t t;
    std::optional<std::string> key;
  };
  // The id D9 matches the mark ev-D9, so k11 is taken although 35500 lies inside k950. F1 matches
  // a segment without a key, so the time decides: 36000 lies only in that keyless segment, and the
  // next start, 36300, gives k1005. After the last segment there is no next start and so no key.
  const std::vector<Case> cases = {
      {"mark wins over time", {"D9"}, 35500, "k11"},
      {"mark with empty key falls to the time rules", {"F1"}, 36000, "k1005"},
      {"inside a span", {}, 35500, "k950"},
      {"10:00 between spans takes the next start", {}, 36000, "k1005"},
      {"after every segment", {}, 40000, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(findMessageCloudVideoKey(c.ids, day, c.t), c.key) << c.name;
  // An index that is not a list at all gives no key.
  EXPECT_EQ(findMessageCloudVideoKey({"x"}, Json("garbage"), 0), std::nullopt);
}

TEST(CloudReplayUrls, ExtraChannelsAndDesktopChoice) {
  using L = TextList;
  // Each further channel adds only its first URL, trimmed, so " b " becomes b and b2 is left out.
  // Missing, empty and blank channels add nothing, and neither does a URL that is already in the
  // list.
  EXPECT_EQ(appendChannelUrls({"a"}, {L{" b ", "b2"}, std::nullopt, L{}, L{"a"}, L{"  "}, L{"c"}}), (L{"a", "b", "c"}));
  // Of the flag pairs tried here only false with true cuts the list to its first URL; the other
  // two leave it whole and in order.
  EXPECT_EQ(selectCloudReplayUrlsForDesktop({"x.mp4", "y.mp4"}, false, true), (L{"x.mp4"}));
  EXPECT_EQ(selectCloudReplayUrlsForDesktop({"x.mp4", "y.mp4"}, true, true), (L{"x.mp4", "y.mp4"}));
  EXPECT_EQ(selectCloudReplayUrlsForDesktop({"x", "y"}, false, false), (L{"x", "y"}));
}

TEST(CloudReplayUrls, InterleavedStreamCount) {
  StreamShape shape{3, 0, 1, false, false, 1};
  // The same shape gives one stream or two depending on the last argument alone.
  EXPECT_EQ(cloudInterleavedVideoStreamCount(shape, false), 1);
  EXPECT_EQ(cloudInterleavedVideoStreamCount(shape, true), 2);
  // Only the second value differs from the shape above, and the additional stream is gone.
  EXPECT_EQ(cloudInterleavedVideoStreamCount({3, 1, 1, false, false, 1}, true), 1);
  EXPECT_EQ(cloudInterleavedVideoStreamCount({3, 0, 4, false, false, 1}, true), 4);
  EXPECT_EQ(cloudInterleavedVideoStreamCount({3, 0, 1, true, false, 1}, true), 3);   // binocular
  EXPECT_EQ(cloudInterleavedVideoStreamCount({4, 2, 1, false, false, 0}, true), 3);  // split screen drops the second
  EXPECT_EQ(cloudInterleavedVideoStreamCount({5, 0, 2, false, false, 1}, true), 2);
  // A shape with nothing known still counts as one stream, so a caller never gets 0.
  EXPECT_EQ(cloudInterleavedVideoStreamCount({0, 0, 0, std::nullopt, false, 0}, true), 1);
}

// The merge reads channel and order from names such as D1_0_1709600000000.m3u8, so each test names
// its playlists in that form.
class AovPlaylistMerge : public ::testing::Test {
 protected:
  // Writes one playlist and returns its full path. EXPECT is used because ASSERT returns without a
  // value and so cannot stand in a function that returns a string.
  std::string write(const QString& name, const QString& text) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path.toStdString();
  }
  // The indented #EXTINF, the blank line and the media sequence of 4 are there for the merge to
  // tidy up: the merged file must contain none of them as written.
  static QString playlist(int target, const QString& segment) {
    return QString("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:%1\n#EXT-X-MEDIA-SEQUENCE:4\n"
                   "  #EXTINF:2.0,\n%2\n\n#EXT-X-ENDLIST\n")
        .arg(target)
        .arg(segment);
  }
  // Deletes the folder with all playlists when the fixture goes, so one test's files cannot
  // influence the next.
  QTemporaryDir dir_;
};

TEST_F(AovPlaylistMerge, SequentialPlaylistsOfOneChannelBecomeOne) {
  // The second input carries a key line ahead of its segments and a repeated #EXTM3U. The third
  // has a discontinuity line between the #EXTINF and its address.
  const TextList inputs = {write("D1_0_1709600000000.m3u8", playlist(4, "https://h/a.ts")),
                           write("D1_0_1709600010000.m3u8", "#EXTM3U\n#EXT-X-KEY:METHOD=NONE\n" + playlist(6, "https://h/b.ts")),
                           write("D1_0_1709600020000.m3u8", playlist(2, "#EXT-X-DISCONTINUITY\nhttps://h/c.ts"))};
  ASSERT_TRUE(shouldMergeSequentialAovM3u8(inputs));
  const auto merged = prepareAovPlaybackUrls(inputs);
  ASSERT_TRUE(merged.ok()) << merged.errorMessage;
  // The merged file lies beside its inputs and is named after the first one, with the number of
  // inputs at the end.
  const std::string expectedPath = dir_.filePath("D1_0_1709600000000_merged_3.m3u8").toStdString();
  ASSERT_EQ(*merged.value, TextList{expectedPath});
  QFile file(QString::fromStdString(expectedPath));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // One new header replaces those of the inputs, with the largest target duration, 6 out of 4, 6
  // and 2, and a sequence that begins at 0. The key line stays in front of the segment it applies
  // to, and only one end marker is left, at the very end; an earlier one would end playback after
  // the first part.
  EXPECT_EQ(file.readAll().toStdString(),
            "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-INDEPENDENT-SEGMENTS\n#EXT-X-TARGETDURATION:6\n"
            "#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\nhttps://h/a.ts\n#EXT-X-KEY:METHOD=NONE\n#EXTINF:2.0,\nhttps://h/b.ts\n"
            "#EXTINF:2.0,\n#EXT-X-DISCONTINUITY\nhttps://h/c.ts\n#EXT-X-ENDLIST\n");
  // The merged name keeps its channel, so a merge of merged files still applies.
  EXPECT_EQ(uniteM3u8Channel(expectedPath), 0);
}

TEST_F(AovPlaylistMerge, CasesThatAreNotMerged) {
  const auto a = write("D1_0_1709600000000.m3u8", playlist(2, "https://h/a.ts"));
  const auto b = write("D1_1_1709600010000.m3u8", playlist(3, "https://h/b.ts"));
  const auto local1 = write("D1_0_1709600030000.m3u8", playlist(2, "/tmp/x.ts"));
  const auto local2 = write("D1_0_1709600040000.m3u8", playlist(2, "seg.ts"));
  EXPECT_FALSE(shouldMergeSequentialAovM3u8({a, b}));                                            // two channels
  EXPECT_FALSE(shouldMergeSequentialAovM3u8({a}));                                               // one playlist
  EXPECT_FALSE(shouldMergeSequentialAovM3u8({a, dir_.filePath("D1_0_1709600050000.m3u8").toStdString()}));  // missing
  // A web address rules the merge out even though its name has the right form.
  EXPECT_FALSE(shouldMergeSequentialAovM3u8({"https://h/D1_0_1709600000000.m3u8", a}));
  // When the merge does not apply the inputs come back as they were, which is a success and not an
  // error.
  EXPECT_EQ(*prepareAovPlaybackUrls({a, b}).value, (TextList{a, b}));
  // Segments given as local paths, absolute or relative, end the merge without a result: ok is
  // true, the inner value is empty and no file is written.
  const auto local = mergeSequentialAovM3u8({local1, local2});
  ASSERT_TRUE(local.ok());
  EXPECT_FALSE(local.value->has_value());
  EXPECT_FALSE(QFile::exists(dir_.filePath("D1_0_1709600030000_merged_2.m3u8")));
}

// The largest declared duration here is 3 and is raised to 5. The 6 in the first merge test is
// above that floor and stays.
TEST_F(AovPlaylistMerge, TargetDurationIsAtLeastFive) {
  const auto merged = mergeSequentialAovM3u8(
      {write("D1_0_1709600000000.m3u8", playlist(2, "https://h/a.ts")), write("D1_0_1709600010000.m3u8", playlist(3, "https://h/b.ts"))});
  ASSERT_TRUE(merged.ok());
  // The outer star opens the result, the inner one the optional path inside it.
  QFile file(QString::fromStdString(**merged.value));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("#EXT-X-TARGETDURATION:5\n"));
}

// A playlist that cannot be read, or a folder that cannot be written, is an error the
// start turns into a failed start.
TEST_F(AovPlaylistMerge, ReadAndWriteErrorsAreReported) {
  const auto a = write("D1_0_1709600000000.m3u8", playlist(2, "https://h/a.ts"));
  // Calls the merge directly, because shouldMergeSequentialAovM3u8 already turns down a list with
  // a missing file.
  EXPECT_EQ(mergeSequentialAovM3u8({a, dir_.filePath("gone_0_1709600010000.m3u8").toStdString()}).errorCode, "read");
  const auto b = write("D1_0_1709600010000.m3u8", playlist(2, "https://h/b.ts"));
  // A folder where the merged playlist goes: it cannot be written, even by root.
  ASSERT_TRUE(QDir(dir_.path()).mkdir("D1_0_1709600000000_merged_2.m3u8"));
  // The write error reaches the caller instead of a silent return to the unmerged inputs.
  const auto failed = prepareAovPlaybackUrls({a, b});
  EXPECT_EQ(failed.errorCode, "write");
}

}  // namespace
}  // namespace pages::cloud_play

namespace pages::cloud_play {
namespace {

// Groups are found as the same object, messages by their key and device.
TEST(AovLookupWindow, FromTheModelOnAtMostFourEntries) {
  // All six groups have equal content, so only the identity of the object can tell them apart.
  std::vector<std::shared_ptr<model::CloudVideoGroupModel>> groups;
  for (int i = 0; i < 6; ++i) groups.push_back(std::make_shared<model::CloudVideoGroupModel>("d", Json::object()));
  // Each pair is a position and the expected window size: from 0 and 2 there are four entries left
  // to take, from 4 only two and from 5 one.
  for (const auto& [at, size] : std::vector<std::pair<int, size_t>>{{0, 4}, {2, 4}, {4, 2}, {5, 1}}) {
    const auto window = aovLookupWindow(groups, groups[at]);
    ASSERT_TRUE(window) << at;
    ASSERT_EQ(window->size(), size) << at;
    EXPECT_EQ(window->front(), groups[at]);
  }
  // An equal group that is not in the list gives no window at all, which differs from an empty
  // one.
  EXPECT_FALSE(aovLookupWindow(groups, std::make_shared<model::CloudVideoGroupModel>("d", Json::object())));
  EXPECT_FALSE(aovLookupWindow({}, groups[0]));

  const auto message = [](int64_t ms) {
    return std::make_shared<model::MessageModel>(std::nullopt, QDateTime::fromMSecsSinceEpoch(ms), model::MessageType(2),
                                                 "d", false, true, nullptr, std::nullopt, std::nullopt, std::nullopt);
  };
  const std::vector<std::shared_ptr<model::MessageModel>> day{message(1000), message(2000), message(3000)};
  const auto window = aovLookupWindow(day, message(2000));  // another object of the same record
  ASSERT_TRUE(window);
  ASSERT_EQ(window->size(), 2u);
  // The window holds the list's own object and not the one used for asking.
  EXPECT_EQ(window->front(), day[1]);
}

}  // namespace
}  // namespace pages::cloud_play
