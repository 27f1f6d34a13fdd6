/*
 * Checks the timeline's search for a start frame, the conversion of calendar fields to epoch
 * seconds, and the equality and text of recording entries. Most cases share one start instant and
 * a small timeline with key frames at seconds 0 and 10. The zone tests change the process-wide TZ
 * variable and restore it afterwards, so the other tests keep their environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "model/records/record_file_model.h"

namespace model::testing {
namespace {

const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

RecordTimeLineModel timeline(int64_t interval) {
  RecordTimeLineModel line("f.mp4", 1, 0, kStart, kStart.addSecs(60), 60, 100, interval);
  line.frames.emplace_back(kStart, 7, 30);  // the first frame counts as 0 whatever its number
  line.frames.emplace_back(kStart.addSecs(10), 300, 30);
  return line;
}

TEST(RecordTimeLineTest, FrameForAnOffset) {
  struct Case {
    int64_t interval;
    int64_t offset;
    std::vector<int64_t> expected;
  };
  // The search takes the last frame at or before the offset and adds whole intervals. For offset
  // 15 with interval 2 that is frame 300 at second 10; (15 - 10) / 2 gives 2 steps, so 300 + 2 *
  // 30 = 360 at second 14. A negative offset gives the start, and an interval of 0 or less adds no
  // steps.
  const Case cases[] = {
      {2, 15, {360, 14}}, {2, 10, {300, 10}}, {2, 0, {0, 0}},   {2, 3, {30, 2}},
      {2, -5, {0, 0}},    {0, 15, {300, 10}}, {-3, 15, {300, 10}}, {0, 4, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(timeline(c.interval).getFrameNo(c.offset), c.expected) << c.offset;

  RecordTimeLineModel late = timeline(2);
  late.frames.erase(late.frames.begin());
  // The remaining frame has number 300 but is now the first in the list, so it counts as 0; its
  // second, 10, is kept.
  EXPECT_EQ(late.getFrameNo(3), (std::vector<int64_t>{0, 10}));  // before the first frame: its second
  RecordTimeLineModel empty("f", 1, 0, kStart, kStart, 0, 0, 2);
  EXPECT_TRUE(empty.getFrameNo(5).empty());
}

class ZoneTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // An unset TZ is remembered as none, so TearDown can remove the variable instead of setting it
    // to an empty text.
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", GetParam(), 1);
    // The C library has to reread TZ here, or mktime could go on using the previous zone.
    tzset();
  }
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> saved_;
};

TEST_P(ZoneTest, UtcFieldsReadInTheComputersZone) {
  const QDateTime utc(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
  std::tm fields{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 mean January 2024; tm_isdst of -1
  // lets mktime decide on daylight saving.
  fields.tm_year = 124;
  fields.tm_mon = 0;
  fields.tm_mday = 2;
  fields.tm_hour = 3;
  fields.tm_min = 4;
  fields.tm_sec = 5;
  fields.tm_isdst = -1;
  const int64_t expected = static_cast<int64_t>(std::mktime(&fields));
  EXPECT_EQ(RecordTimeLineModel::getUtcTime(utc), expected);
  const RecordTimeLineModel line("f", 1, 0, utc, utc.addSecs(60), 60, 0, 2);
  EXPECT_EQ(line.startTime, expected);
  EXPECT_EQ(line.endTime, expected + 60);
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(1700000000999);
  // Milliseconds are cut, not rounded: 999 still gives the same second.
  EXPECT_EQ(RecordTimeLineModel::getUtcTime(local), 1700000000);
  // An invalid time gives 0, which can't be told apart from the epoch itself.
  EXPECT_EQ(RecordTimeLineModel::getUtcTime(QDateTime()), 0);
}

// One zone lies east of UTC and one west, so an offset applied with the wrong sign shows up.
INSTANTIATE_TEST_SUITE_P(Zones, ZoneTest, ::testing::Values("Asia/Shanghai", "America/New_York"));

TEST(RecordFileModelTest, EqualityByNameAndTextForms) {
  const RecordFileModel a("r1.mp4", 13, kStart, 100, false);
  // Differs from the first entry in all but the name, which alone decides equality.
  const RecordFileModel b("r1.mp4", 0, kStart.addSecs(5), 999, nlohmann::json("head"), 4,
                          std::make_shared<RecordTimeLineModel>(timeline(2)));
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == RecordFileModel("r2.mp4", 13, kStart, 100, false));
  EXPECT_EQ(a.recordEvent, -1);
  EXPECT_EQ(a.loadSize, 0);
  EXPECT_EQ(a.toString(), "recordName:r1.mp4 recordAlarm:13 recordEvent:-1 recordTime:2023-11-14 22:13:20.000Z recordSize:100");
  EXPECT_EQ(RecordTimeFrameModel(kStart, 1, 30).toString(), "timestamp:2023-11-14 22:13:20.000Z frameNo:1 frameGop:30");
  EXPECT_TRUE(timeline(2).toString().starts_with("recordName:f.mp4 recordTime:1 recordAlarm:0 recordStart:"));
  EXPECT_TRUE(timeline(2).toString().ends_with("] "));
}

}  // namespace
}  // namespace model::testing
