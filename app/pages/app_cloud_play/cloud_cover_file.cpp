/*
 * Names the cover picture of a cloud device or NVR channel, and picks the channel from replay
 * addresses.
 */
#include "pages/app_cloud_play/cloud_cover_file.h"

#include <QDir>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/cloud_replay_sources.h"
#include "pages/app_video_preview/live_cover_file.h"

namespace pages::cloud_play {

std::optional<QString> cloudCoverFile(const std::string& folder, const std::string& deviceId, bool isNvr, int channel) {
  // The id becomes part of a file name, so it is checked before a path is built.
  if (folder.empty() || !isCoverPathComponent(deviceId) || channel < 0) return std::nullopt;
  if (!isNvr && channel != 0) return std::nullopt;
  // Id abc gives cloud_abc.jpg, while channel 0 of an NVR still carries its number:
  // cloud_abc_0.jpg.
  QString name = QStringLiteral("cloud_") + QString::fromStdString(deviceId);
  if (isNvr) name += QLatin1Char('_') + QString::number(channel);
  return QDir(QString::fromStdString(folder)).filePath(name + QStringLiteral(".jpg"));
}

// A missing coverDirLive becomes an empty folder, and so no cover.
std::optional<QString> cloudCoverFileOf(const model::DeviceDesktop& entry, int channel) {
  return cloudCoverFile(entry.coverDirLive.value_or(std::string()), entry.ownDevice().id, entry.isNvr, channel);
}

int cloudCoverChannelForPlaybackUrls(bool isNvr, const std::vector<std::string>& urls) {
  if (!isNvr) return 0;
  for (const std::string& url : urls)
    if (const auto channel = cloudPlaybackUrlChannel(url)) return *channel;
  return 0;
}

}  // namespace pages::cloud_play
