// Decoding the plan records a device keeps: 21 numbered plan words and an enable
// value per plan. The words 0, 1 and -1 mean "no plan" and are skipped; every other
// word becomes a PlanModel through PlanModel::fromCgi. How a record's faults count
// differs per plan and is given as rules.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "device/reply_map.h"
#include "model/records/plan_model.h"

namespace model::settings {

inline constexpr int kPlanSlots = 21;

struct PlanReadRules {
  // A missing plan key: false reads it as no plan, true fails the read.
  bool missingWordFails = true;
  // A plan value that is not a whole number: false skips it, true fails the read.
  bool badWordFails = false;
  // An enable value that is not a whole number: false reads 0, true fails the read.
  bool badEnableFails = false;
};

struct PlanRecordRead {
  int64_t enable = 0;
  std::vector<std::shared_ptr<PlanModel>> entries;
};

// The record's plans under "<planPrefix><slot>" (slot 1..21) and its enable under
// `enableKey`. No record: no entries and the enable 0. A failure names the key.
core::Result<PlanRecordRead> readPlanRecord(const device::ReplyMap* record, std::string_view enableKey,
                                            std::string_view planPrefix, PlanReadRules rules);

// The entry of one plan word, or none for a word that means "no plan" (also a word
// that does not fit in 32 bits).
std::optional<PlanModel> planEntryOf(int64_t word);

// The work-mode record: per slot "mode_plan", "mode_type" and "wake_interval" with the
// slot number (the last two 0 when missing); enable "mode_switch_plan_enable" read only
// when an entry was decoded, else 0. A missing plan key fails.
core::Result<PlanRecordRead> readWorkModeRecord(const device::ReplyMap& record);

}  // namespace model::settings
