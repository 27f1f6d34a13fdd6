// How an entry looks on the replay timelines: the one-line text of an alarm message
// (the file-name row, the message preview and the preview picture dialog) and the
// colour of a recording bar. The readers take the values of a message's detail (the
// parsed MessageDetail; another payload has none) and never throw.
#pragma once

#include <QColor>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "widgets/timeline/record_file_timeline.h"

namespace model {
class MessageModel;
}

namespace widgets {

// Bit values of MessageType the texts tell apart.
inline constexpr int64_t kBirdMessageType = int64_t{1} << 33;
inline constexpr int64_t kFlowPercentMessageType = int64_t{1} << 36;   // data left, in percent
inline constexpr int64_t kFlowUsedUpMessageType = int64_t{1} << 37;
inline constexpr int64_t kFlowDaysLeftMessageType = int64_t{1} << 38;
inline constexpr int64_t kFlowExpiredMessageType = int64_t{1} << 39;

std::optional<nlohmann::ordered_json> _readMessagePayload(const model::MessageModel& message);
std::optional<std::string> _readMessageAction(const model::MessageModel& message);
// The recognised target names of a bird message ("PERSON", "BIRD", ...).
std::optional<std::vector<std::string>> _readMessageBirdTypes(const model::MessageModel& message);

// The data-plan text of a data-plan message; empty for every other message.
std::string _getMessageFlowDataDisplayText(const model::MessageModel& message);
std::string _getMessageBirdAlarmName(const model::MessageModel& message);
// The AI summary, the data-plan text, the bird text, the type's name, else "事件消息";
// translated.
std::string _buildMessageEventDisplayText(const model::MessageModel& message);

// ARGB colour of a recording bar: preview-only entries and categories 1 to 4 have
// their own; any other category takes the file-type colour of the page.
using FileTypeColor = std::function<QRgb(int fileType)>;
QRgb timelineRecordColor(const RecordFileTimeline& file, const FileTypeColor& fileTypeColor);

}  // namespace widgets
