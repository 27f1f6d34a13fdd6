/*
 * Checks the conversions between QDate and the text forms used for days: dates to exact strings,
 * then strings back to dates through a table in which nullopt marks text that must be refused.
 */
#include <gtest/gtest.h>

#include "core/day_text.h"

namespace core {
namespace {

TEST(DayText, EightDigitDaysAndUnpaddedKeys) {
  EXPECT_EQ(dayText(QDate(2024, 3, 5)), "20240305");
  EXPECT_EQ(dayText(QDate(987, 12, 31)), "09871231");
  EXPECT_EQ(unpaddedDay(QDate(2024, 3, 5)), "2024-3-5");
  EXPECT_EQ(dayKey("CAM1", QDate(2024, 3, 15)), "CAM1-2024-3-15");
  EXPECT_EQ(recordMonthQuery(QDate(2024, 3, 5)), "2024,3");
  EXPECT_EQ(recordDayQuery(QDate(2024, 11, 5)), "2024,11,5");

  struct Case {
    const char* text;
    std::optional<QDate> date;
  };
  // The refused rows fail for different reasons: 20230229 has the right shape but names no real
  // day, 2024030 is a digit short, and +2024035 has eight characters of which one is a sign.
  for (const Case& c : {Case{"20240305", QDate(2024, 3, 5)}, Case{"20240229", QDate(2024, 2, 29)},
                        Case{"20230229", std::nullopt}, Case{"2024-3-5", std::nullopt}, Case{"2024030", std::nullopt},
                        Case{"202403051", std::nullopt}, Case{"2024o305", std::nullopt}, Case{"+2024035", std::nullopt},
                        Case{"20241305", std::nullopt}, Case{"", std::nullopt}}) {
    EXPECT_EQ(dateOfDayText(c.text), c.date) << c.text;
  }
  EXPECT_TRUE(isDayText("20230229")) << "eight digits, whether or not the day exists";
  EXPECT_FALSE(isDayText("2024-03-"));
}

}  // namespace
}  // namespace core
