/*
 * Checks an avatar's file name and byte count, and encodes its picture again in memory.
 */
#include "pages/app_system_settings/avatar_rules.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include "translations/tr.h"

namespace pages::system_settings {

bool isAcceptedAvatarFile(const QString& path) {
  // Judges the name alone: "A.JPG" passes, "a.jpeg" does not.
  return QFileInfo(path).fileName().toLower().endsWith(QStringLiteral(".jpg"));
}

// A picture of exactly the limit still passes.
bool avatarTooLarge(int64_t bytes) { return bytes > kMaxAvatarBytes; }

std::optional<QByteArray> compressAvatar(const QByteArray& picture) {
  // The format is recognised from the bytes, not from a file name.
  const QImage image = QImage::fromData(picture);
  if (image.isNull()) return std::nullopt;
  QByteArray encoded;
  QBuffer buffer(&encoded);
  if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(kAvatarJpegQuality);
  if (!writer.write(image)) return std::nullopt;
  return encoded;
}

QString avatarTooLargeText(int64_t bytes) {
  // A KB is 1024 bytes here, so 153600 bytes read as 150.00KB.
  return shell::trKey("裁剪后图片大小必须小于100KB，当前大小:") + QStringLiteral(" ") +
         QString::number(static_cast<double>(bytes) / 1024.0, 'f', 2) + QStringLiteral("KB");
}

}  // namespace pages::system_settings
