/*
 * Checks the conversions behind the record list that need no device: event mask to record type, a
 * day segment's number list to a record, and padding to two digits.
 */
#include <gtest/gtest.h>

#include "model/providers/video/record_file_provider.h"
#include "model/records/record_file_model.h"

namespace model {
namespace {

// The type is not simply the highest or lowest bit: 3 gives 1, 5 gives 2 and 17 gives 4, though 16
// alone gives 16. A negative mask falls back to 0.
TEST(RecordFileProviderTest, EventMasksGiveRecordTypes) {
  const std::vector<std::pair<int64_t, int64_t>> table{{0, 0}, {1, 0}, {2, 2}, {3, 1}, {4, 1}, {5, 2},
                                                       {8, 2}, {9, 16}, {16, 16}, {17, 4}, {-3, 0}};
  for (const auto& [mask, type] : table) EXPECT_EQ(RecordFileProvider::recordTypeOfEventMask(mask), type) << mask;
}

// The second number is the event mask, followed by start and end as six numbers each: 05:06:07 to
// 05:07:07 makes 60 seconds, and mask 9 becomes alarm 16 as in the table above. A list one number
// short, a month 13 and a second of -1 give no record.
TEST(RecordFileProviderTest, DaySegmentsBecomeRecordsAndOtherShapesAreSkipped) {
  const auto record = RecordFileProvider::segmentRecord({0, 9, 2025, 3, 4, 5, 6, 7, 2025, 3, 4, 5, 7, 7});
  ASSERT_TRUE(record);
  EXPECT_EQ(record->recordName, "20250304050607.mp4");
  EXPECT_EQ(record->recordAlarm, 16);
  EXPECT_EQ(record->emask, 9);
  ASSERT_TRUE(record->timeLine);
  EXPECT_EQ(record->timeLine->recordDuration, 60);
  EXPECT_EQ(record->recordTime, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
  EXPECT_FALSE(RecordFileProvider::segmentRecord({0, 9, 2025, 3, 4, 5, 6, 7, 2025, 3, 4, 5, 7}));
  EXPECT_FALSE(RecordFileProvider::segmentRecord({0, 9, 2025, 13, 4, 5, 6, 7, 2025, 3, 4, 5, 7, 7}));
  EXPECT_FALSE(RecordFileProvider::segmentRecord({0, 9, 2025, 3, 4, 5, 6, 7, 2025, 3, 4, 5, 7, -1}));
}

TEST(RecordFileProviderTest, TwoDigits) {
  EXPECT_EQ(RecordFileProvider::twoDigits(3), "03");
  EXPECT_EQ(RecordFileProvider::twoDigits(12), "12");
}

}  // namespace
}  // namespace model
