// The unified-cloud index against cloudsim: channel partners, grouping, the visible
// start, the day cache, covers and local playlists that FFmpeg plays.
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "cloud_api/http/cancel_token.h"
#include "model/providers/video/cloud_video_providers.h"
#include "model/providers/video/unite_video_manager.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/cloud_video_group_model.h"
#include "video_world.h"

namespace model::testing {
namespace {

using Groups = UniteVideoManager::Groups;

// The unified cloud's requests go as its service defines them: the summary, the day
// timeline and a segment's playlist as GET with a query, the covers as POST with a body.
void expectSentAs(const std::vector<nlohmann::json>& requests, const std::string& method) {
  // An empty list has to fail here, or the loop would pass without having checked anything. The
  // ASSERT leaves this helper only; the calling test carries on.
  ASSERT_FALSE(requests.empty());
  for (const auto& request : requests) {
    EXPECT_EQ(request.value("method", ""), method) << request.dump();
    const nlohmann::json& fields = request[method == "GET" ? "query" : "body"];
    EXPECT_TRUE(fields.is_object() && fields.contains("deviceid")) << request.dump();
  }
}

class UniteVideoTest : public VideoCloudTest {
 protected:
  // The manager fills the list passed in and answers just whether the day was fetched, hence the
  // separate check for true. Noon stands for the whole day, as the groups that come back start in
  // the morning. Without a visible start, nothing is held back.
  std::shared_ptr<Groups> day(const std::string& did, std::optional<QDateTime> visible = std::nullopt) {
    auto groups = std::make_shared<Groups>();
    const auto done = run(UniteVideoManager::getInstance().requestUniteVideoOneDay(
        QDateTime(VideoCloudTest::day(), QTime(12, 0)), addDevice(did), std::make_shared<cloud_api::http::CancelToken>(),
        groups, visible));
    EXPECT_EQ(done, std::optional(true));
    return groups;
  }
};

// Two rules are tested right at their limits. Recordings of other channels join a channel-0
// recording that starts less than 2000 ms earlier, and consecutive recordings with the same key
// form a group while the gap between them is under 2 seconds.
TEST_F(UniteVideoTest, ChannelsMergeWithin2000MsAndGroupBy2SecondsAndKey) {
  const auto groups = day(kUcsDevice);
  ASSERT_EQ(groups->size(), 3u);
  const auto& first = *groups->at(0);
  // 08:00:00 and 08:00:05 (1 s after the first ended, same key) form one group.
  EXPECT_EQ(first.original.size(), 2u);
  EXPECT_EQ(first.startMilliseconds, at(8, 0, 0));
  EXPECT_EQ(first.endMilliseconds, at(8, 0, 9));
  // The text form of the end is in whole seconds, while the numeric fields beside it are in
  // milliseconds.
  EXPECT_EQ(first.end, std::to_string(at(8, 0, 9) / 1000));
  // 1999 ms is the largest distance that still makes a partner; at 2000 ms, as in the third group,
  // the channel and its start stay unset.
  EXPECT_EQ(first.startSubMilliseconds, at(8, 0, 0) + 1999);
  EXPECT_EQ(first.recordSubNameKey, "A1");
  EXPECT_EQ(first.channel1, "1");
  EXPECT_EQ(first.channel2, "2");
  EXPECT_EQ(first.channel3, "3");
  EXPECT_TRUE(first.isUniteFile.value_or(false));
  // 08:00:11 starts 2 s after the previous end: a group of its own.
  EXPECT_EQ(groups->at(1)->startMilliseconds, at(8, 0, 11));
  EXPECT_EQ(groups->at(1)->original.size(), 1u);
  // The channel-1 recording 2000 ms after 09:00:00 is no partner.
  EXPECT_EQ(groups->at(2)->startMilliseconds, at(9, 0, 0));
  EXPECT_FALSE(groups->at(2)->channel1.has_value());
  EXPECT_FALSE(groups->at(2)->startSubMilliseconds.has_value());
  const auto timelines = requestsSinceStart("/UCS/video/timelines");
  // One request brings the whole day with all its channels; the merging is done on this side.
  ASSERT_EQ(timelines.size(), 1u);
  expectSentAs(timelines, "GET");
  EXPECT_EQ(timelines[0]["query"]["provider"], "qiNiu");
  EXPECT_EQ(timelines[0]["query"]["bucket"], "ucs-101");
  EXPECT_EQ(timelines[0]["query"]["channelTotal"], "1");
}

// The visible start at noon leaves the 14:00 recording as the single group.
TEST_F(UniteVideoTest, VisibleStartDropsEarlierSegmentsAndAnOldDayComesFromTheCache) {
  const auto kept = day(kVisibleDevice, QDateTime(VideoCloudTest::day(), QTime(12, 0)));
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ(kept->at(0)->startMilliseconds, at(14, 0, 0));
  // Two days back lies more than 24 h before the first use: the same objects again.
  const auto again = day(kVisibleDevice, QDateTime(VideoCloudTest::day(), QTime(12, 0)));
  ASSERT_EQ(again->size(), 1u);
  // Compares the pointers, not the contents: an equal but newly built group would mean that the
  // day had been fetched or parsed again.
  EXPECT_EQ(again->at(0), kept->at(0));
  EXPECT_EQ(requestsSinceStart("/UCS/video/timelines").size(), 1u);
  // A visible start after the day's end: no request.
  auto none = std::make_shared<Groups>();
  // The answer false tells "nothing asked" apart from the true of a fetched day, and the count
  // below stays at 1 to confirm it.
  EXPECT_EQ(run(UniteVideoManager::getInstance().requestUniteVideoOneDay(
                QDateTime(VideoCloudTest::day(), QTime(12, 0)), addDevice(kVisibleDevice),
                std::make_shared<cloud_api::http::CancelToken>(), none,
                QDateTime(VideoCloudTest::day().addDays(1), QTime(0, 0, 0)))),
            std::optional(false));
  EXPECT_EQ(requestsSinceStart("/UCS/video/timelines").size(), 1u);
}

// The first group holds the recordings of 08:00:00 and 08:00:05, so two playlists are written, one
// for each. Their names are made of device, channel and start in milliseconds, which keeps the
// files of different channels and segments apart.
TEST_F(UniteVideoTest, GroupAddressesWritePlayablePlaylistsAndAskCoversOfEverySegment) {
  const auto groups = day(kUcsDevice);
  const auto group = groups->at(0);
  const auto videos = run(UniteVideoManager::getInstance().requestUniteVideoCloudUrls(group));
  ASSERT_TRUE(videos && *videos);
  const std::string folder = path("documents").string() + "/" + std::to_string(kVideoOwner) + "/Unite/";
  ASSERT_EQ((*videos)->size(), 2u);
  EXPECT_EQ((*videos)->at(0), folder + kUcsDevice + "_0_" + std::to_string(at(8, 0, 0)) + ".m3u8");
  EXPECT_EQ(group->videoUrls.value(), **videos) << "the group keeps the channel-0 playlists it answered";
  // Asks that all eight lists have been answered, not that they have entries; an empty list
  // passes, one still without a value does not.
  for (const auto* list : {&group->videoUrls, &group->subVideoUrls, &group->sub2VideoUrls, &group->sub3VideoUrls,
                           &group->imageUrls, &group->subImageUrls, &group->sub2ImageUrls, &group->sub3ImageUrls})
    EXPECT_TRUE(list->value().has_value());
  EXPECT_EQ(group->imageUrls()->size(), 2u);
  const auto covers = requestsSinceStart("/UCS/cover");
  // One request per channel, each with the starts of all that channel's segments: channel 0 sends
  // two, channel 1 just the one at 08:00:00 plus 1999 ms.
  ASSERT_EQ(covers.size(), 4u);
  expectSentAs(covers, "POST");
  expectSentAs(requestsSinceStart("/UCS/video/m3u8File"), "GET");
  EXPECT_EQ(covers[0]["body"]["begin"],
            nlohmann::json::array({std::to_string(at(8, 0, 0)), std::to_string(at(8, 0, 5))}));
  EXPECT_EQ(covers[1]["body"]["begin"], nlohmann::json::array({std::to_string(at(8, 0, 0) + 1999)}));
  EXPECT_EQ(covers[0]["body"]["channel"], "0");

  QProcess probe;
  // The playlist is a local file that points to https segments. FFmpeg does not follow those from
  // a file by default, so the network protocols have to be allowed by name.
  probe.start("ffprobe", {"-v", "error", "-protocol_whitelist", "file,crypto,data,https,tls,tcp", "-show_entries", "stream=codec_name:format=duration", "-of", "json",
                          QString::fromStdString((*videos)->at(0))});
  ASSERT_TRUE(probe.waitForFinished(30000));
  const std::string output = probe.readAllStandardOutput().toStdString();
  // Parsing without exceptions turns unreadable output into a discarded value; the next check then
  // fails and prints what ffprobe wrote.
  const auto report = nlohmann::json::parse(output, nullptr, false);
  ASSERT_TRUE(report.is_object() && report.contains("streams") && report["streams"].is_array())
      << output << probe.readAllStandardError().toStdString();
  ASSERT_EQ(report["streams"].size(), 1u);
  EXPECT_EQ(report["streams"][0]["codec_name"], "h264");
  // ffprobe gives the duration as text in its JSON. The segment runs 4 seconds, and the half
  // second of leeway allows for container timing that is not exact.
  EXPECT_NEAR(std::stod(report["format"]["duration"].get<std::string>()), 4.0, 0.5);
}

// The device of the first half has recordings on one day, which lands in both lists. In the second
// half the add time is 01:00 on the following day, so that day lies wholly before it and must be
// filtered out.
TEST_F(UniteVideoTest, SummaryKeepsPastDaysAndTheProviderFiltersBeforeTheAddTime) {
  auto days = std::make_shared<DateList>();
  auto counted = std::make_shared<DateList>();
  addDevice(kUcsDevice);
  CloudVideoProvider provider;
  ASSERT_TRUE(runVoid(provider.requestCloudAovVideoSummaryExist(kUcsDevice, days, counted, true)));
  expectSentAs(requestsSinceStart("/UCS/video/summary"), "GET");
  ASSERT_EQ(days->size(), 1u);
  EXPECT_EQ(days->at(0).date(), VideoCloudTest::day());
  EXPECT_EQ(counted->size(), 1u);

  auto late = std::make_shared<DateList>();
  auto lateCounted = std::make_shared<DateList>();
  addDevice(kVisibleDevice, QDateTime(VideoCloudTest::day().addDays(1), QTime(1, 0)));
  ASSERT_TRUE(runVoid(provider.requestCloudAovVideoSummaryExist(kVisibleDevice, late, lateCounted, true)));
  EXPECT_TRUE(late->empty());
}

// The three messages match the three groups of the same day, and the first carries its group's
// end, here in seconds: 08:00:09.
TEST_F(UniteVideoTest, MessagesOfTheDayCarryTimelinesAndMessageAddressesTheirSegments) {
  auto messages = std::make_shared<UniteVideoManager::Messages>();
  ASSERT_EQ(run(UniteVideoManager::getInstance().requestUniteMessagesOneDay(
                QDateTime(VideoCloudTest::day(), QTime(12, 0)), addDevice(kUcsDevice),
                std::make_shared<cloud_api::http::CancelToken>(), messages)),
            std::optional(true));
  ASSERT_EQ(messages->size(), 3u);
  const auto& message = messages->at(0);
  ASSERT_TRUE(message->aovTimeLineModel);
  EXPECT_EQ(message->aovTimeLineModel->recordAlarm, 13);
  EXPECT_EQ(message->aovTimeLineModel->endTime, at(8, 0, 9) / 1000);
  EXPECT_EQ(message->aovTimeLineModel->recordSubNameKey, "A1");
  EXPECT_TRUE(message->isUniteFile);
  const auto urls = run(UniteVideoManager::getInstance().requestUniteVideoMessageUrls(message));
  ASSERT_TRUE(urls && *urls);
  EXPECT_EQ((*urls)->size(), 2u);
  EXPECT_EQ(message->videoUrls.value(), **urls) << "the message keeps the channel-0 playlists it answered";
  // Four playlists are requested although two addresses are answered: the answer lists channel 0
  // alone, while the other channels' playlists are fetched along with it.
  EXPECT_EQ(requestsSinceStart("/UCS/video/m3u8File").size(), 4u);
  expectSentAs(requestsSinceStart("/UCS/video/m3u8File"), "GET");
  expectSentAs(requestsSinceStart("/UCS/cover"), "POST");
}

}  // namespace
}  // namespace model::testing
