/*
 * Pins the shared table that maps a plan kind to its list in the device model, its text, the
 * command family that carries it and the switch values sent on save and on deletion. The second
 * test covers the two-way mapping between work-mode kinds and mode numbers, and the padding of a
 * word list to the device's slots.
 */
#include <gtest/gtest.h>

#include "pages/app_device_plan_common/plan_type.h"

namespace pages::plans {
namespace {

// The one table the plan pages share: every kind's list and what a save or deletion
// sends with it.
TEST(PlanTypeTest, ListsTextsAndSwitchesPerKind) {
  model::DeviceModel device("CAM1", nullptr);
  struct Case {
    PlanType type;
    // Compared by address, so two lists that are both empty still count as different.
    PlanList* list;
    const char* text;
    PlanSend send;
    int64_t saveValue, deleteValue;
  };
  // Motion, human and pir share one list and one command and differ only in the value sent.
  // Privacy is the row whose deletion value differs from its save value.
  const Case cases[] = {
      {PlanType::motion, &device.actionPlans, "PlanType.motion", PlanSend::motionAlarm, 1, 1},
      {PlanType::human, &device.actionPlans, "PlanType.human", PlanSend::motionAlarm, 5, 5},
      {PlanType::pir, &device.actionPlans, "PlanType.pir", PlanSend::motionAlarm, 2, 2},
      {PlanType::record, &device.actionCardRecordPlans, "PlanType.record", PlanSend::record, 1, 1},
      {PlanType::recordMotion, &device.actionRecordPlans, "PlanType.recordMotion", PlanSend::recordMotion, 1, 1},
      {PlanType::privacy, &device.actionPrivacyPlans, "PlanType.privacy", PlanSend::privacy, 1, 0},
      {PlanType::whiteLight, &device.actionPlans, "PlanType.whiteLight", PlanSend::none, 1, 1},
      {PlanType::none, &device.actionPlans, "PlanType.none", PlanSend::none, 1, 1},
      {PlanType::personStay, &device.actionPlansPersonStay, "PlanType.personStay", PlanSend::ai, 1, 1},
      {PlanType::fire, &device.actionFirePlans, "PlanType.fire", PlanSend::ai, 1, 1},
      {PlanType::aov, &device.actionPlansWorkMode, "PlanType.aov", PlanSend::workMode, 1, 1},
      {PlanType::superPower, &device.actionPlansWorkMode, "PlanType.superPower", PlanSend::workMode, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(&planListOf(device, c.type), c.list) << c.text;
    EXPECT_EQ(planTypeText(c.type), c.text);
    EXPECT_EQ(planTypeRow(c.type).send, c.send) << c.text;
    EXPECT_EQ(planTypeRow(c.type).saveValue, c.saveValue) << c.text;
    EXPECT_EQ(planTypeRow(c.type).deleteValue, c.deleteValue) << c.text;
    EXPECT_EQ(isWorkModeType(c.type), c.send == PlanSend::workMode) << c.text;
  }
  EXPECT_EQ(planTypeRow(PlanType::fire).aiType, model::AiType::fireSmokeDetect);
}

TEST(PlanTypeTest, WorkModeNumbersAndSlots) {
  const std::pair<PlanType, int64_t> modes[] = {{PlanType::lowPower, 1}, {PlanType::aov, 2}, {PlanType::constantPower, 3},
                                                {PlanType::superPower, 4}, {PlanType::continuousPower, 5}};
  for (const auto& [type, mode] : modes) {
    EXPECT_EQ(modeTypeOf(type), mode);
    EXPECT_EQ(workModeTypeOf(mode), type);
  }
  // A missing or unknown mode number falls back to lowPower.
  EXPECT_EQ(workModeTypeOf(std::nullopt), PlanType::lowPower);
  EXPECT_EQ(workModeTypeOf(9), PlanType::lowPower);
  // {7, 8} becomes 7, 8 and then -1 up to the last slot. A list that is already longer, 22 words
  // here, is not cut.
  const auto words = padToSlots({7, 8});
  ASSERT_EQ(words.size(), kPlanSlots);
  EXPECT_EQ(words[1], 8);
  EXPECT_EQ(words[2], -1);
  EXPECT_EQ(words[20], -1);
  EXPECT_EQ(padToSlots(model::IntList(22, 3)).size(), 22u);
}

}  // namespace
}  // namespace pages::plans
