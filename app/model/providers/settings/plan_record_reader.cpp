#include "model/providers/settings/plan_record_reader.h"

#include <string>

#include "device/records/record_values.h"

namespace model::settings {

namespace {

core::Result<PlanRecordRead> missingKey(std::string_view key) {
  return core::Result<PlanRecordRead>::failure("plan_record", "the plan record lacks \"" + std::string(key) + "\"");
}

std::string slotKey(std::string_view prefix, int slot) { return std::string(prefix) + std::to_string(slot); }

}  // namespace

std::optional<PlanModel> planEntryOf(int64_t word) {
  if (word == 0 || word == 1 || word == -1) return std::nullopt;
  auto entry = PlanModel::fromCgi(word);
  // A word beyond 32 bits decodes to nothing: no plan either.
  if (!entry.sum) return std::nullopt;
  return entry;
}

core::Result<PlanRecordRead> readPlanRecord(const device::ReplyMap* record, std::string_view enableKey,
                                            std::string_view planPrefix, PlanReadRules rules) {
  PlanRecordRead read;
  if (record == nullptr) return core::Result<PlanRecordRead>::success(std::move(read));
  const auto enableText = record->value(enableKey);
  const auto enable = device::parseWholeNumber(enableText);
  if (!enable && rules.badEnableFails) {
    return core::Result<PlanRecordRead>::failure("plan_record", "the plan enable is not a whole number");
  }
  read.enable = enable.value_or(0);
  for (int slot = 1; slot <= kPlanSlots; ++slot) {
    const auto key = slotKey(planPrefix, slot);
    const auto* text = record->find(key);
    if (text == nullptr) {
      if (rules.missingWordFails) return missingKey(key);
      continue;
    }
    const auto word = device::parseWholeNumber(*text);
    if (!word) {
      if (rules.badWordFails) {
        return core::Result<PlanRecordRead>::failure("plan_record", "\"" + key + "\" is not a whole number");
      }
      continue;
    }
    if (auto entry = planEntryOf(*word)) read.entries.push_back(std::make_shared<PlanModel>(std::move(*entry)));
  }
  return core::Result<PlanRecordRead>::success(std::move(read));
}

core::Result<PlanRecordRead> readWorkModeRecord(const device::ReplyMap& record) {
  PlanRecordRead read;
  for (int slot = 1; slot <= kPlanSlots; ++slot) {
    const auto key = slotKey("mode_plan", slot);
    const auto* text = record.find(key);
    if (text == nullptr) return missingKey(key);
    const auto word = device::parseWholeNumber(*text);
    if (!word) continue;
    auto entry = planEntryOf(*word);
    if (!entry) continue;
    entry->modeType = device::parseWholeNumber(record.value(slotKey("mode_type", slot), "0")).value_or(0);
    entry->wakeInterval = device::parseWholeNumber(record.value(slotKey("wake_interval", slot), "0")).value_or(0);
    read.entries.push_back(std::make_shared<PlanModel>(std::move(*entry)));
  }
  if (!read.entries.empty()) {
    read.enable = device::parseWholeNumber(record.value("mode_switch_plan_enable", "0")).value_or(0);
  }
  return core::Result<PlanRecordRead>::success(std::move(read));
}

}  // namespace model::settings
