// Where an event message's video is looked for when its video provider finds none:
// the alarm-file query under each of the message's ids, then the device's cloud
// index on the message's day, the day before and the day after.
#pragma once

#include <QtCore/QDateTime>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

namespace model {
class MessageModel;
}

namespace pages::cloud_play {

// An id as text, trimmed; none and "null" in any letter case give the empty text.
std::string messageIdValue(const std::optional<std::string>& id);
// The message's ids: the d009 id, the file id (first when `fileIdFirst`) and the AI
// result's file id, empty ones and repeats left out.
std::vector<std::string> messageIds(const model::MessageModel& message, bool fileIdFirst);

// The video file names the alarm-file query gives for the first id that has any.
QCoro::Task<std::vector<std::string>> requestMessagePushFileUrls(std::shared_ptr<model::MessageModel> message);
// At most one address: the first day of the three whose index names a segment of the
// message and whose file query gives an address.
QCoro::Task<std::vector<std::string>> requestMessageCloudSegmentUrlsAroundDate(
    std::shared_ptr<model::MessageModel> message);
// The alarm-file query, then the index search (skipped for a message without a file
// id at or before the epoch), each with its log line.
QCoro::Task<std::vector<std::string>> requestMessageVideoUrlsFallback(std::shared_ptr<model::MessageModel> message);

}  // namespace pages::cloud_play
