/*
 * Picks the text and bar colour of a timeline entry by trying sources in a fixed order. Small
 * readers first pull optional values out of the message's detail, and an absent detail simply
 * yields no value. The text builders signal "not mine" with an empty string, so the display text
 * can move on to the next source. No state is kept between calls.
 */
#include "widgets/timeline/timeline_message_texts.h"

#include <algorithm>

#include "model/providers/messages/message_detail.h"
#include "model/records/message_model.h"
#include "translations/tr.h"

namespace widgets {
namespace timeline_message_texts {

// The cast gives null both for a missing payload object and for one of another type, which the
// readers turn into an empty optional.
const model::MessageDetail* detailOf(const model::MessageModel& message) {
  return dynamic_cast<const model::MessageDetail*>(message.data.get());
}

// A payload value as text: a text as it is, null or a missing value "null", anything
// else in its JSON form.
QString valueText(const nlohmann::ordered_json& payload, const char* key) {
  const auto found = payload.find(key);
  if (found == payload.end() || found->is_null()) return QStringLiteral("null");
  // Taken directly, because dump() would put quotes around it: "5" shows as 5.
  if (found->is_string()) return QString::fromStdString(found->get<std::string>());
  return QString::fromStdString(found->dump());
}

bool contains(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace timeline_message_texts

using namespace timeline_message_texts;

std::optional<nlohmann::ordered_json> _readMessagePayload(const model::MessageModel& message) {
  const auto* detail = detailOf(message);
  return detail ? detail->payload : std::nullopt;
}

std::optional<std::string> _readMessageAction(const model::MessageModel& message) {
  const auto* detail = detailOf(message);
  return detail ? detail->action : std::nullopt;
}

// An empty optional means no detection data; an empty list means data that names no target.
std::optional<std::vector<std::string>> _readMessageBirdTypes(const model::MessageModel& message) {
  const auto* detail = detailOf(message);
  if (!detail || !detail->birdDetecd) return std::nullopt;
  return detail->birdDetecd->types;
}

// The type is compared as a whole value, not tested bit by bit. The two texts with a number also
// need an object as payload; without one the result is empty and the caller goes on to its next
// source.
std::string _getMessageFlowDataDisplayText(const model::MessageModel& message) {
  const int64_t type = message.type.value;
  const auto payload = _readMessagePayload(message);
  const bool map = payload && payload->is_object();
  if (type == kFlowDaysLeftMessageType && map)
    return shell::trParams("流量套餐剩余@name天，请在手机端续费", {{"name", valueText(*payload, "days")}}).toStdString();
  if (type == kFlowExpiredMessageType) return shell::trKey("流量套餐已到期，请在手机端续费").toStdString();
  if (type == kFlowPercentMessageType && map)
    return shell::trParams("流量剩余@name%，请在手机端续费", {{"name", valueText(*payload, "percent")}}).toStdString();
  if (type == kFlowUsedUpMessageType) return shell::trKey("流量已耗尽，请在手机端续费").toStdString();
  return {};
}

std::string _getMessageBirdAlarmName(const model::MessageModel& message) {
  if (const auto types = _readMessageBirdTypes(message)) {
    const bool person = contains(*types, "PERSON");
    const bool bird = contains(*types, "BIRD");
    if (person && bird) return shell::trKey("发现有人和鸟").toStdString();
    if (person) return shell::trKey("发现有人").toStdString();
    if (bird) return shell::trKey("发现有鸟").toStdString();
  }
  // Also reached when the list names neither target. An absent action compares unequal and leads
  // to the general motion text.
  if (_readMessageAction(message) == "AI-bird") return shell::trKey("发现有鸟").toStdString();
  return shell::trKey("运动侦测报警").toStdString();
}

// The first source with a text wins. An AI summary counts only if the message is marked as AI and
// the summary is not empty; a bird message never reaches the type name.
std::string _buildMessageEventDisplayText(const model::MessageModel& message) {
  if (message.isAI.value()) {
    const auto& result = message.aIResult.value();
    if (result && result->summary && !result->summary->empty()) return *result->summary;
  }
  if (std::string flow = _getMessageFlowDataDisplayText(message); !flow.empty()) return flow;
  if (message.type.value == kBirdMessageType) return _getMessageBirdAlarmName(message);
  if (std::string name = message.typeName(); !name.empty()) return name;
  return shell::trKey("事件消息").toStdString();
}

QRgb timelineRecordColor(const RecordFileTimeline& file, const FileTypeColor& fileTypeColor) {
  // Tested first, so the category of a preview-only entry has no effect.
  if (file.previewOnly) return 0xFF4AD1A6;
  switch (file.recordCategory) {
    case 1:
      return 0xFF3DA5D9;
    case 2:
      return 0xFFFF9F43;
    case 3:
      return 0xFF9B5DE5;
    case 4:
      return 0xFF4AD1A6;
    default:
      // Without a colour function the result is 0, fully transparent; calling the empty function
      // would throw.
      return fileTypeColor ? fileTypeColor(file.fileType) : QRgb{0};
  }
}

}  // namespace widgets
