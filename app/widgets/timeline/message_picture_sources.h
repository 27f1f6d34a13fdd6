// Where an alarm message's picture comes from, read from the message alone: the cover
// text, the file id of its cloud recording, the listed addresses per channel, and the
// unified-storage parameters of its AOV streams. A message's detail carries its picture
// in many shapes; the value readers (message_picture_values.h) accept all of them.
// Never throws; what cannot be read counts as none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "widgets/timeline/message_picture_values.h"

namespace model {
class MessageModel;
class MessageDetail;
class AovTimeLineModel;
}  // namespace model

namespace widgets {

// The typed detail's "dataSource", "payload" or "alarmToken".
std::optional<MessagePreviewJson> _readMessagePreviewObjectField(const model::MessageDetail& detail,
                                                                 std::string_view name);
std::optional<MessagePreviewJson> _firstMessagePreviewDetailImageMap(const model::MessageModel& message);
std::optional<std::string> _readFirstMessagePreviewDetailCover(const model::MessageModel& message);
std::optional<std::string> _readFirstMessagePreviewDetailFileId(const model::MessageModel& message);

// ---- the message ----

std::optional<std::string> _readMessagePreviewCover(const model::MessageModel& message);
std::optional<std::string> _readMessagePreviewFileId(const model::MessageModel& message);
// A cover text or a file id.
bool _hasMessagePreviewSnapshotSource(const model::MessageModel& message);
// A unified-storage file, or an AOV timeline with at least one complete stream.
bool _hasMessagePreviewUniteCandidate(const model::MessageModel& message);
// The message's own picture (imageFile) may stand for the preview.
bool _canUseMessagePreviewModelImage(const model::MessageModel& message);
// The first address of the channel's list (0: main, 1–4: sub-channels), else of the
// first non-empty list.
std::optional<std::string> _firstMessagePreviewUniteImageUrl(const model::MessageModel& message, int channel);

struct MessagePreviewUniteParams {
  std::string channel;
  int64_t start = 0;  // ms
  int64_t end = 0;    // ms
  std::string name;
};
// Sub-channels 1–3 take their own stream, the main stream filling what they lack.
std::optional<MessagePreviewUniteParams> _messagePreviewUniteImageParams(const model::AovTimeLineModel& item,
                                                                         int channel);

}  // namespace widgets
