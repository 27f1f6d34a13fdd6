/*
 * Checks the conversion between a weekly time plan and the number that carries it. The low 12 bits
 * hold the start minute, the next 12 the end minute, and bits 24 to 30 the weekdays. fromPlans
 * validates its input and encodes, fromCgi decodes, and the weekday text is built from the day
 * list in the current language. The fixture starts each test without a locale, so texts are the
 * source keys.
 */
#include <gtest/gtest.h>

#include <climits>

#include "model/records/plan_model.h"
#include "translations/app_translation_service.h"

namespace model::testing {
namespace {

// Seven day bits from 24 up: day 7 (Sunday) is bit 24, day 1 (Monday) bit 25, and so on to day 6
// at bit 30.
constexpr int64_t kAllDays = int64_t{0x7F} << 24;

class PlanModelTest : public ::testing::Test {
 protected:
  void SetUp() override { shell::AppTranslationService::setCurrentLocale(std::nullopt); }
};

TEST_F(PlanModelTest, EncodeAndDecode) {
  // The day list keeps the caller's order, 7 first, while decoding below lists days ascending. The
  // text is the same, since the order of a full week does not matter.
  const auto everyDay = PlanModel::fromPlans(480, 1200, std::vector<int64_t>{7, 1, 2, 3, 4, 5, 6}, "D1");
  ASSERT_TRUE(everyDay.ok());
  EXPECT_EQ((*everyDay.value).startTime, "08:00");
  EXPECT_EQ((*everyDay.value).endTime, "20:00");
  EXPECT_EQ((*everyDay.value).weekData, "7,1,2,3,4,5,6");
  EXPECT_EQ((*everyDay.value).weeksStr, "每天");
  // Multiplying by 4096 shifts the end by 12 bits: 480 + 4915200 + 2130706432 = 2135622112.
  const int64_t word = 480 + 1200 * 4096 + kAllDays;
  EXPECT_EQ((*everyDay.value).sum, word);
  EXPECT_EQ((*everyDay.value).tmps.size(), 32u);

  const PlanModel decoded = PlanModel::fromCgi(word);
  EXPECT_EQ(decoded.weekData, "1,2,3,4,5,6,7");
  EXPECT_EQ(decoded.startTime, "08:00");
  EXPECT_EQ(decoded.endTime, "20:00");
  EXPECT_EQ(decoded.sum, word);
  // An encoded plan carries 32 tmps entries; a decoded one leaves them empty, so code must not
  // count on them after fromCgi.
  EXPECT_TRUE(decoded.tmps.empty());

  // A start later than the end is kept as given, not swapped; it describes a plan that runs past
  // midnight.
  const auto reversed = PlanModel::fromPlans(1200, 480, std::vector<int64_t>{1}, "D1");
  EXPECT_EQ((*reversed.value).startTime, "20:00");
  EXPECT_EQ((*reversed.value).endTime, "08:00");
  EXPECT_EQ((*reversed.value).sum, 1200 + 480 * 4096 + (int64_t{1} << 25));

  const auto noDays = PlanModel::fromPlans(0, 59, std::vector<int64_t>{}, "D1", 2, 30);
  EXPECT_EQ((*noDays.value).startTime, "00:00");
  EXPECT_EQ((*noDays.value).endTime, "00:59");
  EXPECT_EQ((*noDays.value).weekData, "");
  EXPECT_EQ((*noDays.value).weeksStr, "");
  // Start 0 and no days leave just the end field: 59 * 4096 = 241664.
  EXPECT_EQ((*noDays.value).sum, 241664);
  EXPECT_EQ((*noDays.value).modeType, 2);
  EXPECT_EQ((*noDays.value).wakeInterval, 30);

  const auto order = PlanModel::fromPlans(0, 1440, std::vector<int64_t>{3, 1}, "D1");
  EXPECT_EQ((*order.value).weekData, "3,1");
  // Each day name is preceded by a space, the first one included, and follows the order of the
  // list.
  EXPECT_EQ((*order.value).weeksStr, " 周三 周一");
  EXPECT_EQ((*order.value).endTime, "24:00");
}

TEST_F(PlanModelTest, EmptyNegativeAndOutOfRangeWords) {
  // These words mean no plan: sum stays none and the texts stay empty. INT64_MIN matters because
  // its magnitude does not fit int64_t, so a plain negation would overflow.
  for (int64_t empty : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{1} << 32, -(int64_t{1} << 32), INT64_MIN}) {
    const PlanModel plan = PlanModel::fromCgi(empty);
    EXPECT_FALSE(plan.sum) << empty;
    EXPECT_TRUE(plan.startTime.empty() && plan.endTime.empty() && plan.weekData.empty() && plan.weeksStr.empty());
  }
  const int64_t word = 480 + 1200 * 4096 + (int64_t{1} << 26);
  // The fields are read from the magnitude, but sum keeps the signed word as it came.
  const PlanModel negative = PlanModel::fromCgi(-word);
  EXPECT_EQ(negative.sum, -word);
  EXPECT_EQ(negative.startTime, "08:00");
  EXPECT_EQ(negative.weekData, "2");
  EXPECT_TRUE(negative.tmps.empty());

  // Bit 31 lies above the day bits, so this word is not empty and yet decodes to 00:00 without
  // days.
  const PlanModel most = PlanModel::fromCgi(INT_MIN);  // magnitude 2^31: no field bits
  EXPECT_EQ(most.sum, INT_MIN);
  EXPECT_EQ(most.startTime, "00:00");
  EXPECT_EQ(most.weekData, "");

  const PlanModel noDays = PlanModel::fromCgi(59 * 4096);
  EXPECT_EQ(noDays.weekData, "");
  EXPECT_EQ(noDays.weeksStr, "");
}

TEST_F(PlanModelTest, RefusedEdits) {
  // A start may not be negative or above 1440. The end has a wider limit: 1470 is accepted in the
  // plan words below, 1500 is not.
  EXPECT_FALSE(PlanModel::fromPlans(-1, 10, std::vector<int64_t>{1}, "D1").ok());
  EXPECT_FALSE(PlanModel::fromPlans(1441, 10, std::vector<int64_t>{1}, "D1").ok());
  EXPECT_FALSE(PlanModel::fromPlans(0, 1500, std::vector<int64_t>{1}, "D1").ok());
  // 4096 needs a 13th bit and would spill into the end field, reading as start 0 and end 1.
  EXPECT_FALSE(PlanModel::fromPlans(4096, 0, std::vector<int64_t>{1}, "D1").ok());
}

// Every weekday entry is checked, seven of them too: a list that reads as "every day"
// must send all seven day bits, and no entry is read that is not there.
TEST_F(PlanModelTest, BadWeekListsAreRefused) {
  using Days = std::vector<std::string>;
  // Covers seven entries with one unreadable, empty or out of range, repeated days, signs and
  // spaces around digits, and a number too large for 64 bits. Counting entries is therefore not
  // enough to recognise a full week.
  const Days bad[] = {
      {"1", "2", "3", "4", "5", "6", "x"}, {"1", "2", "3", "4", "5", "6", ""}, {"1", "2", "3", "4", "5", "6", "9"},
      {"1", "1", "1", "1", "1", "1", "1"}, {"1", "2", "3", "4", "5", "6", "7", "1"}, {"1", "x"}, {""}, {"0"}, {"8"},
      {"-1"}, {" 1"}, {"+1"}, {"1 "}, {"3", "3"}, {"99999999999999999999"},
  };
  for (const Days& days : bad) {
    std::string shown;
    for (const auto& d : days) shown += "[" + d + "]";
    EXPECT_FALSE(PlanModel::fromPlans(0, 10, days, "D1").ok()) << shown;
  }
  const auto all = PlanModel::fromPlans(0, 10, Days{"1", "2", "3", "4", "5", "6", "7"}, "D1");
  ASSERT_TRUE(all.ok());
  EXPECT_EQ((*all.value).weeksStr, "每天");
  EXPECT_EQ(*(*all.value).sum & kAllDays, kAllDays);
}

TEST_F(PlanModelTest, TimeTexts) {
  EXPECT_EQ(PlanModel::minutesToHours(5), "00:05");
  EXPECT_EQ(PlanModel::minutesToHours(61), "01:01");
  EXPECT_EQ(PlanModel::minutesToHours(1439), "23:59");
  EXPECT_EQ(PlanModel::twoDigits(10), "10");
  EXPECT_FALSE(PlanModel::weeksStrOf("1,2,3,4,5,6,x"));  // every entry is read, seven of them too
  // Seven entries, but Monday twice and Sunday missing, so the names are listed. This text
  // function accepts the repeated day that fromPlans refuses.
  EXPECT_EQ(*PlanModel::weeksStrOf("1,1,2,3,4,5,6"), " 周一 周一 周二 周三 周四 周五 周六");
  EXPECT_EQ(*PlanModel::weeksStrOf("7,6,5,4,3,2,1"), "每天");
}

// The words the plan pages send, as the device reads them.
// A plan read in English and shown after a switch to German names its days in German;
// a plan whose days are not numbers keeps the text it was read with.
TEST_F(PlanModelTest, TheShownWeekdaysFollowTheLanguageRunningNow) {
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  // 720 and 780 are 12:00 and 13:00, and bit 30 is Saturday.
  const PlanModel saturday = PlanModel::fromCgi(720 + 780 * 4096 + (int64_t{1} << 30));
  const PlanModel everyDay = PlanModel::fromCgi(720 + 780 * 4096 + kAllDays);
  ASSERT_EQ(saturday.weeksStr, " Sat");
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"de", "", ""});
  // shownWeeks builds the text anew from weekData; weeksStr still holds the English text from
  // decoding.
  EXPECT_EQ(saturday.shownWeeks(), " Sa");
  EXPECT_EQ(everyDay.shownWeeks(), "Täglich");
  PlanModel unreadable;
  unreadable.weekData = "x";
  unreadable.weeksStr = " Sat";
  EXPECT_EQ(unreadable.shownWeeks(), " Sat");
  // The fixture has no TearDown, so the locale is cleared here to keep German from reaching later
  // tests in the same process.
  shell::AppTranslationService::setCurrentLocale(std::nullopt);
}

TEST_F(PlanModelTest, PlanWords) {
  struct Case {
    int64_t start, end;
    std::vector<int64_t> days;
    int64_t word;
    const char* endText;
  };
  // Friday is day 5 and so bit 29. The two rows with days 3, 7 and 1 in different order must give
  // the same word, because days are single bits.
  const Case cases[] = {
      {1320, 360, {5}, 1320 + 360 * 4096 + (int64_t{1} << 29), "06:00"},  // 22:00-06:00 Friday
      {0, 10, {3, 7, 1}, 10 * 4096 + (int64_t{1} << 24) + (int64_t{1} << 25) + (int64_t{1} << 27), "00:10"},
      {0, 10, {1, 3, 7}, 10 * 4096 + (int64_t{1} << 24) + (int64_t{1} << 25) + (int64_t{1} << 27), "00:10"},
      {480, 480, {1}, 480 + 480 * 4096 + (int64_t{1} << 25), "08:00"},  // 08:00 to 08:00 next day
      {0, 1440, {2}, 1440 * 4096 + (int64_t{1} << 26), "24:00"},        // the record dialog's 00:00
      {0, 1470, {2}, 1470 * 4096 + (int64_t{1} << 26), "24:30"},        // and its 00:30
  };
  for (const Case& c : cases) {
    const auto plan = PlanModel::fromPlans(c.start, c.end, c.days, "D1");
    ASSERT_TRUE(plan.ok()) << c.start << "-" << c.end;
    EXPECT_EQ((*plan.value).sum, c.word) << c.start << "-" << c.end;
    EXPECT_EQ((*plan.value).endTime, c.endText);
    // Decoding must return the very word it was given, also for ends past 24:00.
    EXPECT_EQ(PlanModel::fromCgi(c.word).sum, c.word);
  }
}

}  // namespace
}  // namespace model::testing
