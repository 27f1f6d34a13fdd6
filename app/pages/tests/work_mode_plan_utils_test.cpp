/*
 * Checks which work modes a device offers, the AOV levels and intervals, the mode names, the
 * conflict checks between plans and the payload built from them. The fixture gives each test a new
 * device, and the test sets its fields to steer the result. Fields set early in a test stay set
 * for its later checks, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "pages/app_device_plan_common/work_mode_plan_utils.h"
#include "translations/app_translation_service.h"

namespace pages::plans {
namespace {

using namespace WorkModePlanUtils;

std::vector<PlanType> typesOf(const model::DeviceModel& device) {
  std::vector<PlanType> types;
  for (const auto& option : modeOptions(device)) types.push_back(option.planType);
  return types;
}

// The value is dereferenced without a check, so the arguments must form a plan that fromPlans
// accepts.
model::PlanModel plan(int64_t start, int64_t end, std::vector<int64_t> days, int64_t mode, int64_t interval = 0) {
  return *model::PlanModel::fromPlans(start, end, days, "BAT1", mode, interval).value;
}

class WorkModePlanUtilsTest : public ::testing::Test {
 protected:
  // The locale is static state shared between tests; the names expected below are the Chinese
  // source texts.
  void SetUp() override { shell::AppTranslationService::setCurrentLocale(std::nullopt); }
  model::DeviceModel device{"BAT1", nullptr};
};

TEST_F(WorkModePlanUtilsTest, OptionsComeFromTheFirstSourceThatHasThem) {
  device.supportWorkModeV2 = 0x19;
  device.supportNewLowPower.set(0x0F);
  EXPECT_EQ(typesOf(device), (std::vector{PlanType::lowPower, PlanType::aov, PlanType::constantPower}));
  // Zero and no value both pass the choice on to supportNewLowPower, whose 0x0F gives four modes.
  for (const std::optional<int64_t> none : {std::optional<int64_t>{0}, std::optional<int64_t>{}}) {
    device.supportWorkModeV2 = none;
    EXPECT_EQ(typesOf(device), (std::vector{PlanType::lowPower, PlanType::constantPower, PlanType::continuousPower,
                                            PlanType::superPower}));
  }
  // The loop has left supportWorkModeV2 empty, so clearing this field too leaves the choice to the
  // separate fields below.
  device.supportNewLowPower.set(std::nullopt);
  device.aovModeEnable.set(0);
  device.supportSmartElectricitySleep.set(1);
  device.supportLowPower.set(7);
  device.isSupportDeepLowPower.set(false);
  EXPECT_EQ(typesOf(device), (std::vector{PlanType::lowPower, PlanType::aov, PlanType::constantPower}));
}

TEST_F(WorkModePlanUtilsTest, AovLevelsIntervalsAndNames) {
  // The lower level is 10 under the upper one but not below 0, so 5 gives 5 and 0. A threshold of
  // 0 gives 40 and 30.
  EXPECT_EQ(aovLevels(0), std::make_pair(int64_t{40}, int64_t{30}));
  EXPECT_EQ(aovLevels(25), std::make_pair(int64_t{25}, int64_t{15}));
  EXPECT_EQ(aovLevels(5), std::make_pair(int64_t{5}, int64_t{0}));
  device.supportWorkModeV2 = 0x10;
  device.aovLpcThreshold.set(25);
  const auto options = modeOptions(device);
  ASSERT_EQ(options.size(), 1u);
  EXPECT_TRUE(options[0].description.contains("高于25%") && options[0].description.contains("低于15%"));
  EXPECT_FALSE(options[0].description.contains("@"));

  device.aovIntervalList = {"10", "20", "x"};
  EXPECT_EQ(selectedAovIndex(device, 20), 1);
  EXPECT_EQ(selectedAovIndex(device, 99), 0);
  EXPECT_EQ(selectedAovIndex(device, std::nullopt), 0);
  EXPECT_EQ(selectedAovInterval(device, 1), 20);
  // An index past the end takes the first entry; an entry that is not a number, or an empty list,
  // gives 5.
  EXPECT_EQ(selectedAovInterval(device, 7), 10);
  EXPECT_EQ(selectedAovInterval(device, 2), 5);
  device.aovIntervalList.clear();
  EXPECT_EQ(selectedAovInterval(device, 0), 5);

  EXPECT_EQ(modeName(PlanType::lowPower, device), "省电模式");
  device.startOrStopRecordStatus.set("1");
  EXPECT_EQ(modeName(PlanType::lowPower, device), "超长待机模式");
  EXPECT_EQ(modeName(PlanType::constantPower, device), "持续工作模式");
}

TEST_F(WorkModePlanUtilsTest, ConflictChecks) {
  const std::vector<model::PlanModel> powerSaving{plan(480, 720, {1}, 1)};
  // Touching spans of another mode on a shared weekday conflict; another day does not.
  EXPECT_TRUE(overlapsOtherMode(powerSaving, {720, 780, {1}, 2, 5}, std::nullopt));
  EXPECT_FALSE(overlapsOtherMode(powerSaving, {720, 780, {2}, 2, 5}, std::nullopt));
  // The same mode never conflicts, and the edited plan is not compared with itself.
  EXPECT_FALSE(overlapsOtherMode(powerSaving, {600, 840, {1}, 1}, std::nullopt));
  // Index 0 names the stored plan being edited; without it, 600 to 840 in mode 2 would overlap its
  // 480 to 720 in mode 1.
  EXPECT_FALSE(overlapsOtherMode(powerSaving, {600, 840, {1}, 2}, size_t{0}));

  const std::vector<model::PlanModel> aov{plan(480, 600, {1}, 2, 5)};
  // All three candidates overlap the stored plan from 540 to 600, so the interval and the weekday
  // decide.
  EXPECT_FALSE(overlapsAovWithOtherInterval(aov, {540, 660, {1}, 2, 5}, std::nullopt));
  EXPECT_TRUE(overlapsAovWithOtherInterval(aov, {540, 660, {1}, 2, 10}, std::nullopt));
  EXPECT_FALSE(overlapsAovWithOtherInterval(aov, {540, 660, {3}, 2, 10}, std::nullopt));
}

TEST_F(WorkModePlanUtilsTest, PayloadFillsTwentyOneEntries) {
  const auto payload = buildPayload({plan(0, 60, {1}, 1), plan(60, 120, {2}, 2, 10), plan(120, 180, {3}, 5)});
  for (const auto* list : {&payload.records, &payload.modeTypes, &payload.wakeIntervals}) {
    ASSERT_EQ(list->size(), 21u);
    for (size_t i = 3; i < 21; ++i) EXPECT_EQ((*list)[i], -1);
  }
  EXPECT_EQ(payload.modeTypes[1], 2);
  EXPECT_EQ(payload.wakeIntervals[1], 10);
  // Start 120 sits in the low 12 bits, end 180 begins at bit 12 and weekday 3 sets bit 27: 120 +
  // 737280 + 134217728 = 134955128.
  EXPECT_EQ(payload.records[2], 120 + 180 * 4096 + (int64_t{1} << 27));
}

}  // namespace
}  // namespace pages::plans
