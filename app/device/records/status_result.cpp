#include "device/records/status_result.h"

#include <array>

#include "device/records/record_values.h"

namespace device {
namespace {

constexpr std::string_view kRecord = "StatusResult";

enum class Rule { Text, TextDefault, IntOrZero, IntPresent };

struct FieldRow {
  std::string_view key;
  Rule rule;
  std::optional<std::string> StatusResult::*text = nullptr;
  std::optional<int> StatusResult::*number = nullptr;
  std::string_view fallback;  // TextDefault
};

#define STATUS_TEXT(field) FieldRow{#field, Rule::Text, &StatusResult::field, nullptr, {}},
#define STATUS_TEXT_KEY(field, key) FieldRow{key, Rule::Text, &StatusResult::field, nullptr, {}},
#define STATUS_TEXT_DEFAULT(field, text) FieldRow{#field, Rule::TextDefault, &StatusResult::field, nullptr, text},
#define STATUS_INT_OR_ZERO(field) FieldRow{#field, Rule::IntOrZero, nullptr, &StatusResult::field, {}},
#define STATUS_INT_PRESENT(field) FieldRow{#field, Rule::IntPresent, nullptr, &StatusResult::field, {}},
const FieldRow kFields[] = {
#include "device/records/status_fields.def"
};
#undef STATUS_TEXT
#undef STATUS_TEXT_KEY
#undef STATUS_TEXT_DEFAULT
#undef STATUS_INT_OR_ZERO
#undef STATUS_INT_PRESENT

// A whole number, or none (logged) when the text is not one.
std::optional<int> readInt(std::string_view key, const std::string& text) {
  auto value = parseInt(text);
  if (!value) logBadValue(kRecord, key, text);
  return value;
}

void fillRow(StatusResult& record, const FieldRow& row, const ReplyMap& map) {
  const std::string* value = map.find(row.key);
  switch (row.rule) {
    case Rule::Text:
      if (value) record.*row.text = *value;
      break;
    case Rule::TextDefault:
      record.*row.text = value ? *value : std::string(row.fallback);
      break;
    case Rule::IntOrZero:
      record.*row.number = readInt(row.key, value ? *value : "0");
      break;
    case Rule::IntPresent:
      if (value) record.*row.number = readInt(row.key, *value);
      break;
  }
}

// The multi-lens block of a camera with support_binocular above 0. A zoom entry that
// is missing or not a number leaves the list unset (logged); every other field is
// filled all the same.
void fillMultiLens(StatusResult& record, const ReplyMap& map) {
  if (parseInt(map.value("support_binocular")).value_or(0) <= 0) return;
  for (auto [key, field] : {std::pair{"binocular_offset_x", &StatusResult::binocular_offset_x},
                            std::pair{"binocular_offset_y", &StatusResult::binocular_offset_y}}) {
    const std::string text = map.value(key, "0");
    if (const auto value = parseInt(text)) record.*field = *value;
    else logBadValue(kRecord, key, text);
  }
  if (const std::string* num = map.find("binocular_num")) record.binocular_num = *num;
  const auto count = record.binocular_num ? parseInt(*record.binocular_num) : std::nullopt;
  if (record.binocular_num && !count) logBadValue(kRecord, "binocular_num", *record.binocular_num);
  std::vector<int> zooms;
  for (int index = 0; index < count.value_or(0); ++index) {
    const std::string key = "binocular_zoom" + std::to_string(index);
    const std::string* text = map.find(key);
    const auto zoom = text ? parseInt(*text) : std::nullopt;
    if (!zoom) {
      logBadValue(kRecord, key, text ? *text : "(absent)");
      return;
    }
    zooms.push_back(*zoom);
  }
  record.binoculars = std::move(zooms);
}

}  // namespace

StatusResult StatusResult::fromReply(const CommandResult& reply) {
  StatusResult record;
  if (!reply.isSuccess) return record;
  record.isSuccess = true;
  record.currentChn = reply.NvrChn;
  record.sourceData = reply.getMap();
  const ReplyMap& map = record.sourceData;
  if (const std::string* result = map.find("result")) record.result = *result;
  record.maxchn = map.value("maxchn", "0");
  if (const std::string* maxdev = map.find("maxdev")) record.maxdev = *maxdev;
  for (const FieldRow& row : kFields) fillRow(record, row, map);
  fillMultiLens(record, map);
  return record;
}

std::string StatusResult::toString() const { return replyMapText(sourceData); }

}  // namespace device
