// The picture of an alarm message as a device's cloud cover: where it is fetched from,
// and the download that replaces the cover only with a whole picture.
#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace model {
class MessageModel;
}

namespace pages::cloud_play {

inline constexpr int64_t kMessageCoverMaxBytes = 4 * 1024 * 1024;

// The first success of: the message's picture lists (the channel's, else the first
// non-empty one); its picture cover (an address as it is, a "/" path below the main
// API, else the alarm-picture address service, then the cloud recording of its file
// id); the cloud recording of its file id; for a unified-cloud file the unified cover.
QCoro::Task<std::optional<std::string>> resolveMessageCoverUrl(std::shared_ptr<model::MessageModel> message,
                                                               int channel);
// The unified-cloud cover of the message's AOV stream for the channel.
QCoro::Task<std::optional<std::string>> requestMessageUniteCoverUrl(std::shared_ptr<model::MessageModel> message,
                                                                    int channel);
// Fetches the picture beside `cover` and puts it in its place only when the body is a
// picture of 1 byte to kMessageCoverMaxBytes: a refused, empty or broken download keeps
// the old cover. Https only (http where the settings allow it); a redirect to http is
// refused.
QCoro::Task<bool> downloadMessageCoverFile(std::string address, QString cover);

}  // namespace pages::cloud_play
