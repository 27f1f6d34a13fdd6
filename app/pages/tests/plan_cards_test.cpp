/*
 * Pins down two rules of the plan cards: when a time span is marked as ending the next day, and
 * which weekday chips light up for a stored week text.
 */
#include <gtest/gtest.h>

#include "pages/app_device_plan_common/plan_cards.h"
#include "translations/app_translation_service.h"

namespace pages::plans {
namespace {

model::PlanModel span(const char* start, const char* end) {
  model::PlanModel plan;
  plan.startTime = start;
  plan.endTime = end;
  return plan;
}

TEST(PlanCardsTest, NextDayMark) {
  EXPECT_TRUE(isShowNextDay(span("22:00", "06:00")));
  // Equal times count as a full turn into the next day; an end one minute later does not.
  EXPECT_TRUE(isShowNextDay(span("08:00", "08:00")));
  EXPECT_FALSE(isShowNextDay(span("08:00", "08:01")));
  EXPECT_TRUE(isShowNextDay(span("08:30", "08:10")));
  // Without its colon the end earns no mark, although 08:10 does above.
  EXPECT_FALSE(isShowNextDay(span("08:30", "0810")));
  EXPECT_FALSE(isShowNextDay(span("", "")));
}

TEST(PlanCardsTest, LitChips) {
  shell::AppTranslationService::setCurrentLocale(std::nullopt);
  const QString week[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  for (const QString& chip : week) EXPECT_TRUE(isWeekChipLit("每天", chip, "zh"));
  const std::string monWed = *model::PlanModel::weeksStrOf("1,3");
  // The week starts on Sunday at index 0, so "1,3" lights Monday and Wednesday.
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(isWeekChipLit(monWed, week[i], "zh"), i == 1 || i == 3) << i;
  // Korean chips are matched whole: a part of another day's name does not light it.
  EXPECT_TRUE(isWeekChipLit(" 월 수", "월", "ko"));
  EXPECT_FALSE(isWeekChipLit(" 월요일", "월", "ko"));
  EXPECT_TRUE(isWeekChipLit(" 월요일", "월", "en"));
}

}  // namespace
}  // namespace pages::plans
