/*
 * Builds the cover path in layers: an id is checked, turned into a file name, then joined to the
 * folder, and a refusal at the first check travels up to the caller as nullopt.
 */
#include "pages/app_video_preview/live_cover_file.h"

#include <QDir>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"

namespace pages {

bool isCoverPathComponent(const std::string& id) {
  if (id.empty() || id == "." || id == "..") return false;
  for (const char c : id) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would compare as negative,
    // fall below 0x20 and reject the id.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::optional<QString> liveCoverFileName(const std::string& deviceId, int channel) {
  if (!isCoverPathComponent(deviceId) || channel < -1) return std::nullopt;
  QString name = QStringLiteral("live_") + QString::fromStdString(deviceId);
  // Channel 0 still gets a suffix: "ab" gives live_ab.jpg at -1 and live_ab_0.jpg at 0.
  if (channel >= 0) name += QLatin1Char('_') + QString::number(channel);
  return name + QStringLiteral(".jpg");
}

std::optional<QString> liveCoverPath(const std::string& folder, const std::string& deviceId, int channel) {
  const auto name = liveCoverFileName(deviceId, channel);
  if (!name || folder.empty()) return name;
  return QDir(QString::fromStdString(folder)).filePath(*name);
}

std::optional<QString> liveCoverFileOf(const model::DeviceDesktop& entry, int channel) {
  return liveCoverPath(entry.coverDirLive.value_or(std::string()), entry.ownDevice().id, channel);
}

}  // namespace pages
