#include "device/nvr/nvr_record_reply.h"

#include "core/json_util.h"

namespace device {
namespace {

constexpr int kNvrReplyDepth = 16;
constexpr size_t kSegmentFields = 14;

}  // namespace

std::optional<nlohmann::json> nvrReplyObject(const std::vector<uint8_t>& data) {
  if (data.empty()) return std::nullopt;
  const std::string text(data.begin(), data.end());
  auto json = core::json::parseBounded(text, kNvrReplyDepth);
  if (!json || !json->is_object()) return std::nullopt;
  return json;
}

int64_t nvrMonthDays(const std::vector<uint8_t>& data) {
  const auto object = nvrReplyObject(data);
  const nlohmann::json* month = object ? core::json::member(*object, "pb_month") : nullptr;
  const nlohmann::json* rec = month ? core::json::member(*month, "rec") : nullptr;
  const auto bits = rec && rec->is_number_integer() ? core::json::toInt(*rec) : std::nullopt;
  return bits.value_or(-1);
}

bool appendNvrDaySegments(const std::vector<uint8_t>& data, std::vector<NvrRecordSegment>& segments) {
  const auto object = nvrReplyObject(data);
  const nlohmann::json* day = object ? core::json::member(*object, "pb_day") : nullptr;
  const nlohmann::json* seg = day ? core::json::member(*day, "seg") : nullptr;
  if (day && !seg) return true;
  if (!seg || !seg->is_array()) return false;
  for (const auto& item : *seg) {
    if (segments.size() >= kMaxNvrDaySegments) break;
    if (!item.is_array() || item.size() != kSegmentFields) continue;
    NvrRecordSegment segment;
    segment.reserve(kSegmentFields);
    for (const auto& field : item) segment.push_back(core::json::toInt(field).value_or(0));
    segments.push_back(std::move(segment));
  }
  return false;
}

}  // namespace device
