// Decoding plan records, the legacy AI kind table and the detection level tables.
#include <gtest/gtest.h>

#include "model/providers/settings/detection_levels.h"
#include "model/providers/settings/plan_record_reader.h"
#include "model/view_model/ai_type.h"

namespace model::settings {
namespace {

// Checks how plan replies become lists of entries, and how detection kinds and levels map to the
// codes a device uses. The record tests build a reply of numbered plan words, starting from 21
// slots of -1, which means no plan, and change only the words under test. Reading one reply under
// different rules shows what is skipped and what makes the whole read fail. The table tests need
// no reply and compare fixed values.
device::ReplyMap recordOf(const std::string& enableKey, const std::string& enable, const std::string& prefix,
                          const std::vector<std::string>& words) {
  device::ReplyMap record;
  (void)record.insert(enableKey, enable);
  // Keys count from 1 while the list counts from 0, so words[4] becomes record_plan5.
  for (size_t i = 0; i < words.size(); ++i) (void)record.insert(prefix + std::to_string(i + 1), words[i]);
  return record;
}

std::vector<std::string> allMinusOne() { return std::vector<std::string>(21, "-1"); }

// Monday to Sunday 08:00-09:00 as one plan word.
constexpr int64_t kWord = (480LL) | (540LL << 11) | (0x7FLL << 22);

TEST(PlanRecordReaderTest, SkipsNoPlanWordsAndDecodesNegativeWordsByMagnitude) {
  auto words = allMinusOne();
  words[0] = "0";
  words[1] = "1";
  words[2] = std::to_string(kWord);
  words[3] = std::to_string(-kWord);
  words[4] = "4294967296";  // beyond 32 bits: no plan
  const auto record = recordOf("record_plan_enable", "1", "record_plan", words);
  const auto read = readPlanRecord(&record, "record_plan_enable", "record_plan", {});
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value->enable, 1);
  ASSERT_EQ(read.value->entries.size(), 2U);
  // The expected values come from PlanModel::fromCgi itself, so this checks which words are kept
  // and in what order, not the layout of a word. Of the five changed slots only the third and
  // fourth give entries.
  EXPECT_EQ(read.value->entries[0]->sum, PlanModel::fromCgi(kWord).sum);
  EXPECT_EQ(read.value->entries[1]->startTime, PlanModel::fromCgi(-kWord).startTime);
  EXPECT_FALSE(read.value->entries[1]->startTime.empty());

  // An empty plan list does not clear the enable here: 5 is returned as reported. The work mode
  // reader below differs in this.
  const auto empty = recordOf("motion_push_enable", "5", "motion_push_plan", allMinusOne());
  const auto none = readPlanRecord(&empty, "motion_push_enable", "motion_push_plan", {});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value->entries.empty());
  EXPECT_EQ(none.value->enable, 5);

  // A null record is not a failure; it reads as enable 0, although missing words in a record that
  // exists fail by default.
  const auto absent = readPlanRecord(nullptr, "x", "y", {});
  ASSERT_TRUE(absent.ok());
  EXPECT_EQ(absent.value->enable, 0);
}

TEST(PlanRecordReaderTest, RulesDecideMissingAndBadWords) {
  auto words = allMinusOne();
  words[4] = "abc";
  const auto bad = recordOf("privacy_plan_enable", "1", "privacy_plan", words);
  // By default an unreadable word is skipped like an empty slot; badWordFails turns the same reply
  // into a failed read.
  EXPECT_TRUE(readPlanRecord(&bad, "privacy_plan_enable", "privacy_plan", {}).ok());
  EXPECT_FALSE(readPlanRecord(&bad, "privacy_plan_enable", "privacy_plan", {.badWordFails = true}).ok());

  auto shortWords = allMinusOne();
  // Twenty words leave motion_push_plan21 out of the reply, and one absent key is enough to fail
  // unless missingWordFails is off.
  shortWords.pop_back();
  const auto missing = recordOf("motion_push_enable", "1", "motion_push_plan", shortWords);
  EXPECT_FALSE(readPlanRecord(&missing, "motion_push_enable", "motion_push_plan", {}).ok());
  EXPECT_TRUE(readPlanRecord(&missing, "motion_push_enable", "motion_push_plan", {.missingWordFails = false}).ok());

  const auto badEnable = recordOf("privacy_plan_enable", "on", "privacy_plan", allMinusOne());
  EXPECT_EQ(readPlanRecord(&badEnable, "privacy_plan_enable", "privacy_plan", {}).value->enable, 0);
  EXPECT_FALSE(readPlanRecord(&badEnable, "privacy_plan_enable", "privacy_plan", {.badEnableFails = true}).ok());
}

TEST(PlanRecordReaderTest, WorkModeEntriesCarryTheirSlotsModeAndInterval) {
  auto record = recordOf("mode_switch_plan_enable", "3", "mode_plan", allMinusOne());
  auto none = readWorkModeRecord(record);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value->enable, 0);  // no entry: the enable reads 0

  device::ReplyMap withPlan;
  (void)withPlan.insert("mode_switch_plan_enable", "3");
  for (int slot = 1; slot <= 21; ++slot) {
    (void)withPlan.insert("mode_plan" + std::to_string(slot), slot == 7 ? std::to_string(kWord) : "-1");
  }
  (void)withPlan.insert("mode_type7", "2");
  (void)withPlan.insert("wake_interval7", "600");
  // Only slot 7 has a mode type and an interval, so empty slots may lack both. The entry must take
  // its values from its own slot number, not from its position in the resulting list.
  const auto read = readWorkModeRecord(withPlan);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value->enable, 3);
  ASSERT_EQ(read.value->entries.size(), 1U);
  EXPECT_EQ(read.value->entries[0]->modeType, 2);
  EXPECT_EQ(read.value->entries[0]->wakeInterval, 600);
}

TEST(AiTypeTableTest, RowsGiveCodesPrefixesAndText) {
  EXPECT_EQ(aiTypeRow(AiType::birdDetect).planCode, 14);
  EXPECT_TRUE(aiTypeRow(AiType::birdDetect).recordPrefix.empty());
  EXPECT_EQ(aiTypeRow(AiType::electricBicycleDetect).planCode, 21);
  EXPECT_EQ(aiTypeRow(AiType::electricBicycleDetect).configCode, 9);
  EXPECT_EQ(aiTypeRow(AiType::fireSmokeDetect).recordPrefix, "fire");
  EXPECT_EQ(static_cast<int>(AiType::electricBicycleDetect), 10);
  EXPECT_EQ(aiTypeText(AiType::crossBorder), "AiType.crossBorder");
  // A value outside the enum still gets a row, with the same plan code as the bird kind.
  EXPECT_EQ(aiTypeRow(static_cast<AiType>(42)).planCode, 14);
}

TEST(DetectionLevelsTest, MotionAndHumanTables) {
  struct Row {
    std::optional<int64_t> level;
    bool armed;
    int64_t sent;
    int64_t pushSent;
  };
  // Levels 1, 2 and 3 are sent as 9, 5 and 1. Outside that range the motion setting falls back to
  // 5 and the push setting to 0, and only level 0 disarms; an absent level stays armed.
  for (const auto& row : {Row{1, true, 9, 9}, Row{2, true, 5, 5}, Row{3, true, 1, 1}, Row{0, false, 5, 0},
                          Row{7, true, 5, 0}, Row{std::nullopt, true, 5, 0}}) {
    const auto setting = motionSettingOfLevel(row.level);
    EXPECT_EQ(setting.armed, row.armed);
    EXPECT_EQ(setting.sensitivity, row.sent);
    EXPECT_EQ(alarmPushSettingOfLevel(row.level).sensitivity, row.pushSent);
  }
  EXPECT_EQ(motionLevelOfSensitivity(9), 1);
  EXPECT_EQ(motionLevelOfSensitivity(5), 2);
  EXPECT_EQ(motionLevelOfSensitivity(1), 3);
  // A sensitivity outside the table comes back unchanged.
  EXPECT_EQ(motionLevelOfSensitivity(7), 7);
  EXPECT_EQ(motionLevelOfSensitivity(std::nullopt), 0);
  EXPECT_EQ(humanLevelSwapped(1), 3);
  EXPECT_EQ(humanLevelSwapped(3), 1);
  EXPECT_EQ(humanLevelSwapped(2), 2);
}

}  // namespace
}  // namespace model::settings
