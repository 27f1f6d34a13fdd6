#include "pages/app_video_preview/ptz/preset_slots.h"

#include <QDir>
#include <QImage>
#include <QStringList>
#include <array>
#include <charconv>

namespace pages {

namespace preset_slots {

constexpr int kMaskDigits = 16;
constexpr std::array kWatchPositionFirmwares{5, 65, 66, 68, 84, 91, 94, 95, 96};

}  // namespace preset_slots

std::vector<std::string> presetPositionsFromValue(std::optional<int64_t> value) {
  std::vector<std::string> positions(kPresetSlots, "0");
  if (!value) return positions;
  for (int n = 0; n < kPresetSlots; ++n)
    positions[n] = ((*value >> (preset_slots::kMaskDigits - 1 - n)) & 1) != 0 ? "1" : "0";
  return positions;
}

int64_t presetValueFromPositions(const std::vector<std::string>& positions) {
  int64_t value = 0;
  for (size_t n = 0; n < positions.size() && n < size_t(preset_slots::kMaskDigits); ++n)
    if (positions[n] == "1") value |= int64_t{1} << (preset_slots::kMaskDigits - 1 - int(n));
  return value;
}

bool isPresetStorageId(const std::string& storageId) {
  return !storageId.empty() && storageId != "." && storageId != ".." &&
         storageId.find_first_of(std::string("/\\\0:", 4)) == std::string::npos;
}

std::optional<QString> presetPicturePath(const QString& documentsRoot, const std::string& storageId, int slot) {
  if (!isPresetStorageId(storageId) || slot < 0 || slot >= kPresetSlots || documentsRoot.isEmpty())
    return std::nullopt;
  const QDir root(documentsRoot);
  const QString path = QDir::cleanPath(
      root.filePath(QString::fromStdString(storageId) + "/preset/" + QString::number(slot) + ".jpg"));
  // The id is one folder name, so the picture stays inside the root; checked all the same.
  if (!path.startsWith(QDir::cleanPath(root.absolutePath()) + '/')) return std::nullopt;
  return path;
}

QString presetThumbnailPath(const QString& picturePath) { return picturePath + "_smail"; }

std::string presetCloudName(const std::string& storageId, int slot) {
  return "Preset_" + storageId + "_" + std::to_string(slot + 1) + ".jpg";
}

std::optional<int> cloudPresetNumber(const std::string& key) {
  const auto split = key.rfind('_');
  const std::string last = split == std::string::npos ? key : key.substr(split + 1);
  int number = 0;
  const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), number);
  if (last.empty() || error != std::errc() || end != last.data() + last.size()) return 1;
  if (number < 1) return std::nullopt;
  return number;
}

bool isJpegPicture(const QByteArray& bytes) {
  if (bytes.size() < 4 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xD8 || uint8_t(bytes[2]) != 0xFF)
    return false;
  QImage image;
  return image.loadFromData(bytes, "JPEG") && !image.isNull();
}

bool offersWatchPosition(const std::optional<std::string>& firmware, std::optional<int64_t> ptzGuard) {
  if (firmware) {
    const QStringList parts = QString::fromStdString(*firmware).split('.');
    if (parts.size() >= 4) {
      bool ok = false;
      const int second = parts[1].toInt(&ok);
      if (ok)
        for (int offered : preset_slots::kWatchPositionFirmwares)
          if (second == offered) return true;
    }
  }
  return ptzGuard && *ptzGuard >= 1;
}

}  // namespace pages
