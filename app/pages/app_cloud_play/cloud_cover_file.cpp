#include "pages/app_cloud_play/cloud_cover_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/cloud_replay_sources.h"
#include "pages/app_video_preview/live_cover_file.h"

namespace pages::cloud_play {

std::optional<QString> cloudCoverFile(const std::string& folder, const std::string& deviceId, bool isNvr, int channel) {
  if (folder.empty() || !isCoverPathComponent(deviceId) || channel < 0) return std::nullopt;
  if (!isNvr && channel != 0) return std::nullopt;
  QString name = QStringLiteral("cloud_") + QString::fromStdString(deviceId);
  if (isNvr) name += QLatin1Char('_') + QString::number(channel);
  return QDir(QString::fromStdString(folder)).filePath(name + QStringLiteral(".jpg"));
}

std::optional<QString> cloudCoverFileOf(const model::DeviceDesktop& entry, int channel) {
  return cloudCoverFile(entry.coverDirLive.value_or(std::string()), entry.ownDevice().id, entry.isNvr, channel);
}

std::optional<int> cloudPlaybackUrlChannel(const std::string& url) {
  if (const auto unite = uniteM3u8Channel(url)) return unite;
  const QString text = QString::fromStdString(url);
  QStringList parts;
  const QUrl parsed(text, QUrl::StrictMode);  // a Windows path is no address
  if (parsed.isValid() && !parsed.scheme().isEmpty())
    parts = parsed.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (parts.isEmpty()) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]+"));
    parts = text.split(separators, Qt::SkipEmptyParts);
  }
  const qsizetype ts = parts.indexOf(QStringLiteral("ts"));
  if (ts <= 0) return std::nullopt;
  bool ok = false;
  const int channel = parts[ts - 1].toInt(&ok);
  return ok ? std::optional<int>(channel) : std::nullopt;
}

int cloudCoverChannelForPlaybackUrls(bool isNvr, const std::vector<std::string>& urls) {
  if (!isNvr) return 0;
  for (const std::string& url : urls)
    if (const auto channel = cloudPlaybackUrlChannel(url)) return *channel;
  return 0;
}

}  // namespace pages::cloud_play
