// The message-day summary reader: which days of the cloud's answer a device keeps.
#include <gtest/gtest.h>

#include "core/scoped_time_zone.h"
#include "widgets/device_list/message_days.h"

namespace widgets::message_days {
namespace message_days_test {

QDateTime day(int month, int d) { return QDateTime(QDate(2024, month, d), QTime(0, 0)); }

TEST(MessageDays, DaysOutsideTheDevicesWindowAreLeftOut) {
  const auto data = nlohmann::ordered_json::parse(R"([
    {"did": "cam1", "summary": [
      {"date": "2024-03-05", "count": 3},
      {"date": "2024-03-04", "count": "2"},
      {"date": "2024-03-03", "count": 0},
      {"date": "2024-03-07", "count": 4},
      {"date": "2024-03-06", "count": 1},
      {"date": "2024-02-05", "count": 9},
      {"date": "2024-02-06", "count": 9},
      {"date": "2024-02-19", "count": 2},
      {"date": "2024-03-04", "count": 5},
      {"date": "x", "count": 1},
      {"date": "2024-03-02", "count": "many"},
      {"date": "2024-03-01"},
      {"date": 20240301, "count": 1},
      "2024-03-01"]},
    {"did": "CAM2", "summary": [{"date": "2024-03-01", "count": 1.9}, {"date": "2024-02-28", "count": 1}]},
    {"did": "CAM3", "summary": [{"date": "2024-03-01", "count": 1}]},
    {"did": "CAM4", "summary": [{"date": "2024-03-01", "count": 1}]},
    {"did": 5, "summary": []}, {"did": "CAM1"}, 7])");
  const QDateTime today = day(3, 6);
  DaysByDevice days;
  readDays(data, {"CAM1", "CAM2", "CAM4", "CAM5"}, today,
           [](const std::string& did) -> std::optional<DeviceWindow> {
             if (did == "CAM1") return DeviceWindow{30, std::nullopt, QDate(2024, 2, 1)};
             // Last updated on 1 March: a day 24 h or more before that is gone.
             if (did == "CAM2") return DeviceWindow{30, QDateTime(QDate(2024, 3, 1), QTime(6, 0)), QDate(2024, 2, 20)};
             if (did == "CAM5") return DeviceWindow{30, std::nullopt, QDate(2024, 1, 1)};
             return std::nullopt;  // not in the account's list
           },
           days);
  // Count 0, tomorrow, 30 days old (the retention), unreadable dates and counts, and a
  // day already listed are left out; the rest latest first.
  EXPECT_EQ(days["CAM1"], (DateList{day(3, 6), day(3, 5), day(3, 4), day(2, 19), day(2, 6)}));
  EXPECT_EQ(days["CAM2"], (DateList{day(3, 1)})) << "a count 1.9 is 1; 28 Feb is older than the last update";
  EXPECT_TRUE(days["CAM4"].empty()) << "a device of another account";
  EXPECT_TRUE(days["CAM5"].empty()) << "asked, not answered";
  EXPECT_FALSE(days.contains("CAM3")) << "not asked";

  // A start after the days, or a retention of one day, leaves only what fits.
  DaysByDevice later;
  readDays(data, {"CAM1"}, today,
           [](const std::string&) { return std::optional<DeviceWindow>(DeviceWindow{1, std::nullopt, QDate(2024, 3, 5)}); },
           later);
  EXPECT_EQ(later["CAM1"], (DateList{day(3, 6)}));
}

TEST(MessageDays, CountsAndDatesAsTheCloudWritesThem) {
  using nlohmann::ordered_json;
  EXPECT_EQ(countOf(ordered_json(3)), 3);
  EXPECT_EQ(countOf(ordered_json(2.9)), 2);
  EXPECT_EQ(countOf(ordered_json("12")), 12);
  EXPECT_EQ(countOf(ordered_json(" 4 ")), 4);
  EXPECT_FALSE(countOf(ordered_json("1e3")));
  EXPECT_FALSE(countOf(ordered_json(1e300)));
  EXPECT_FALSE(countOf(ordered_json(nullptr)));
  EXPECT_EQ(dateOf(ordered_json("2024-03-05")), day(3, 5));
  EXPECT_EQ(dateOf(ordered_json("2024-03-05T10:00:00")), QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
  EXPECT_FALSE(dateOf(ordered_json("2024-02-30")));
  EXPECT_FALSE(dateOf(ordered_json(5)));
}


// Rows on and around both change days of each zone, with `today` the local midnight of
// the row's day: tomorrow is left out even when today has 23 hours; a day three calendar
// days back is past a retention of three days however many hours lie between; an update
// just after midnight of the day after a day ends that day (a calendar day later).
class MessageDaysInZones : public testsupport::ZoneTest {};

TEST_P(MessageDaysInZones, DaysAreCalendarDays) {
  const auto text = [](const QDate& date) { return date.toString(Qt::ISODate).toStdString(); };
  for (const QDate change : {zone().springForward, zone().fallBack}) {
    for (const int shift : {-1, 0, 1, 2, 3}) {
      const QDate today = change.addDays(shift);
      SCOPED_TRACE(text(today));
      nlohmann::ordered_json summary = nlohmann::ordered_json::array();
      for (int back = -1; back <= 3; ++back) summary.push_back({{"date", text(today.addDays(-back))}, {"count", 1}});
      const nlohmann::ordered_json data = {{{"did", "KEPT"}, {"summary", summary}}, {{"did", "UPDATED"}, {"summary", summary}}};
      DaysByDevice days;
      readDays(data, {"KEPT", "UPDATED"}, today.startOfDay(),
               [&today](const std::string& did) -> std::optional<DeviceWindow> {
                 if (did == "KEPT") return DeviceWindow{3, std::nullopt, QDate(2000, 1, 1)};
                 return DeviceWindow{30, QDateTime(today.addDays(-1), QTime(0, 30)), QDate(2000, 1, 1)};
               },
               days);
      const auto local = [&today](int back) { return today.addDays(-back).startOfDay(); };
      EXPECT_EQ(days["KEPT"], (DateList{local(0), local(1), local(2)}));
      EXPECT_EQ(days["UPDATED"], (DateList{local(0), local(1)}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, MessageDaysInZones, ::testing::ValuesIn(testsupport::daylightSavingZones()),
                         testsupport::zoneTestName);

}  // namespace message_days_test
}  // namespace widgets::message_days
