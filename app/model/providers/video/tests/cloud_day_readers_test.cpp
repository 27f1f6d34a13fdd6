#include <gtest/gtest.h>

#include "model/providers/video/cloud_day_readers.h"

namespace model::cloud_day {
namespace {

TEST(CloudDayReadersTest, UniteDayChannelsAndFailures) {
  const auto day = readUniteDay(Json::parse(R"([[{"startTime":1000,"endTime":5000,"duration":"4.9","key":"k"}],
      null, [], [{"startTime":2,"endTime":3,"duration":"x"}], [{"startTime":9,"endTime":10}]])"));
  ASSERT_TRUE(day.ok());
  EXPECT_EQ(day.value->channels[0].size(), 1u);
  EXPECT_EQ(day.value->channels[0][0].duration, 4);
  EXPECT_EQ(day.value->channels[0][0].key, "k");
  EXPECT_EQ(day.value->channels[3][0].duration, 0);
  EXPECT_EQ(day.value->ignoredChannels, 1u);
  EXPECT_FALSE(readUniteDay(Json::parse(R"([[{"startTime":"1","endTime":2}]])")).ok());
  EXPECT_FALSE(readUniteDay(Json::parse(R"({"data":1})")).ok());
}

TEST(CloudDayReadersTest, D004SummaryValues) {
  const auto days = readD004Summary(Json::parse(R"({"2025-03-01":0,"2025-03-02":"0","2025-03-03":"3","2025-03-04":"x","2025-03-05":null})"));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].date, "2025-03-03");
  EXPECT_EQ(days[0].count, 3);
  EXPECT_EQ(days[1].count, kUnreadableCount);
}

TEST(CloudDayReadersTest, D004AndAovDays) {
  const auto groups = readD004Day(Json::parse(
      R"([{"start":3600,"end":3700,"duration":100,"original":[{"key":7,"hour":"x","type":"t","eventMark":"f","start_index":3605,"end_index":3610}]}])"));
  ASSERT_TRUE(groups.ok());
  EXPECT_EQ(groups.value->at(0).original.at(0).key, "7");
  EXPECT_EQ(groups.value->at(0).original.at(0).hour, 0);
  EXPECT_FALSE(readD004Day(Json::parse(R"([{"start":"3600","end":1}])")).ok());

  const auto items = readAovDay(Json::parse(R"([{"start":1,"end":2,"key":"k","payload":{"frameInterval":3},"channel":2},{"start":5,"end":6}])"));
  ASSERT_TRUE(items.ok());
  EXPECT_EQ(items.value->at(0).channel, "2");
  EXPECT_EQ(items.value->at(0).frameInterval, 3);
  EXPECT_EQ(items.value->at(1).channel, "0");
  EXPECT_FALSE(readAovDay(Json::parse(R"({"start":1})")).ok());
}

}  // namespace
}  // namespace model::cloud_day
