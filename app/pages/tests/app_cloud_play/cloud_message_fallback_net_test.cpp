// An event message whose video provider finds nothing, against cloudsim: the
// alarm-file query under each id first, then the cloud index of the message's day,
// the day before and the day after, in that order.
#include <gtest/gtest.h>

#include "model/providers/messages/message_detail.h"
#include "model/records/message_model.h"
#include "pages/app_cloud_play/cloud_message_fallback.h"
#include "video_world.h"

namespace model::testing {
namespace {

namespace cp = pages::cloud_play;

class CloudMessageFallbackTest : public VideoCloudTest {
 protected:
  void SetUp() override {
    VideoCloudTest::SetUp();
    addDevice(kD004Device);
    start_ = sim().requests().size();
  }
  std::shared_ptr<MessageModel> message(const std::string& d009Id, const std::string& fileId, QDateTime when) {
    MessageJson record{{"uid", kD004Device}, {"dz", "100"}, {"date", when.toSecsSinceEpoch()}};
    if (!d009Id.empty()) record["d009_id"] = d009Id;
    if (!fileId.empty()) record["fileid"] = fileId;
    const auto detail = MessageDetail::form(record);
    EXPECT_TRUE(detail.ok()) << detail.errorMessage;
    return std::make_shared<MessageModel>(std::string(), when, MessageType(2), kD004Device, true, true, *detail.value,
                                          std::string(), std::string(), std::string());
  }
  std::vector<std::string> fallback(const std::shared_ptr<MessageModel>& m) {
    return run(cp::requestMessageVideoUrlsFallback(m)).value_or(std::vector<std::string>{"not finished"});
  }
  // The fallback's requests since the test began: the path, with the id or day asked.
  std::vector<std::string> asked() const {
    std::vector<std::string> out;
    const auto log = sim().requests();
    for (size_t i = start_; i < log.size(); ++i) {
      const std::string path = log[i].value("path", "");
      const auto& body = log[i]["body"];
      if (path == "/push/fileid") out.push_back("fileid " + body.value("fileid", ""));
      if (path == "/cloudarea/D004/group/show") out.push_back("day " + body.value("date", ""));
      if (path == "/cloudarea/D004/file/url") out.push_back("url " + body["time"].dump());
    }
    return out;
  }
  static std::string dayText(int offset) { return "day " + day().addDays(offset).toString("yyyy-MM-dd").toStdString(); }
  size_t start_ = 0;
};

TEST_F(CloudMessageFallbackTest, EachIdThenTheDayTheDayBeforeAndTheDayAfter) {
  // Recorded on day(): the message lies a day earlier, so only the third day searched
  // holds its segment (found by the file id in the event mark).
  const auto m = message("d9-none", "f-77", QDateTime(day().addDays(-1), QTime(1, 0, 5)));
  const auto urls = fallback(m);
  EXPECT_EQ(asked(), (std::vector<std::string>{"fileid d9-none", "fileid f-77", dayText(-1), dayText(-2), dayText(0),
                                                "url [\"seg-a\"]"}));
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_NE(urls.front().find("/seg-a?e="), std::string::npos) << urls.front();
  EXPECT_NE(urls.front().find("&token="), std::string::npos);
}

TEST_F(CloudMessageFallbackTest, AnAlarmFileHitSkipsTheIndexAndAMissAsksAllThreeDays) {
  // The d009 id names files: its videos, once each, without the picture.
  EXPECT_EQ(fallback(message("d9-a", "f-none", QDateTime(day(), QTime(9, 0)))), std::vector<std::string>{"a.mp4"});
  EXPECT_EQ(asked(), std::vector<std::string>{"fileid d9-a"});
  // A file cloudsim serves itself comes with its address.
  EXPECT_EQ(fallback(message("d9-served", "f-none", QDateTime(day(), QTime(9, 0)))),
            std::vector<std::string>{sim().baseUrl() + "/files/served.mp4"});

  // Nothing anywhere: both ids, three days, no file query, an empty list.
  start_ = sim().requests().size();
  EXPECT_TRUE(fallback(message("", "f-none", QDateTime(day().addDays(-5), QTime(9, 0)))).empty());
  EXPECT_EQ(asked(), (std::vector<std::string>{"fileid f-none", dayText(-5), dayText(-6), dayText(-4)}));

  // No file id and a time at the epoch: the index is not searched.
  start_ = sim().requests().size();
  EXPECT_TRUE(fallback(message("d9-none", "", QDateTime::fromMSecsSinceEpoch(0))).empty());
  EXPECT_EQ(asked(), std::vector<std::string>{"fileid d9-none"});
}

TEST(CloudMessageIds, TrimmedAndNullIsEmpty) {
  EXPECT_EQ(cp::messageIdValue(std::nullopt), "");
  EXPECT_EQ(cp::messageIdValue(std::string(" NuLl ")), "");
  EXPECT_EQ(cp::messageIdValue(std::string(" f-1\t")), "f-1");
}

}  // namespace
}  // namespace model::testing
