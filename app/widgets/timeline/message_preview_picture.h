// Fetching the picture of an alarm message for the timeline's preview: its address
// (the cover text, the alarm-picture request, the cloud recording of its file id, the
// listed addresses, the unified-storage cover) and the download into the preview cache,
// which lives in the user's own cache folder (0700). A download is written to a
// temporary name and renamed only when the body arrived whole, within the size cap, and
// decodes as a picture, so a cut transfer never leaves a picture that is shown later.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace QCoro {
template <typename T>
class Task;
}

namespace model {
class MessageModel;
}

namespace widgets {

inline constexpr std::chrono::seconds kMessagePreviewConnectTimeout{8};
inline constexpr int64_t kMessagePreviewMaxBytes = 8 * 1024 * 1024;

// <user cache>/app_torvik_desktop/message_preview, created (0700) on first use.
std::filesystem::path messagePreviewCacheFolder();
// The key with \ / : * ? " < > | as "_", and ".jpg".
std::filesystem::path messagePreviewCacheFile(const std::string& key);

// The address the message's picture is fetched from, for a channel; none when it has
// none (addresses not https, or http where the settings allow it, count as none).
QCoro::Task<std::optional<std::string>> messagePreviewPictureAddress(std::shared_ptr<model::MessageModel> message,
                                                                     int channel);
// A "/" path below the main API's address; any other address as it is.
std::string completeMessagePictureAddress(const std::string& address);
// The cover of the cloud recording whose segment names the file id (or holds the
// message's time): the device's cloud address and key (fetched once), the day's groups,
// the segment's video address and its cover.
QCoro::Task<std::optional<std::string>> messageCloudPictureAddress(std::shared_ptr<model::MessageModel> message,
                                                                   std::string fileId);
// The unified-storage cover of the message's AOV stream for the channel.
QCoro::Task<std::optional<std::string>> messagePreviewUniteCoverAddress(std::shared_ptr<model::MessageModel> message,
                                                                        int channel);
// A plain GET (no API headers) into `file`; false leaves no file.
QCoro::Task<bool> downloadMessagePreviewPicture(std::string address, std::filesystem::path file);
// The cached picture of the key, else fetched into the cache; none when none came.
QCoro::Task<std::optional<std::filesystem::path>> fetchMessagePreviewPicture(
    std::shared_ptr<model::MessageModel> message, std::string key, int channel);

}  // namespace widgets
