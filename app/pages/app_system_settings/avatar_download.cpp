/*
 * Downloads the picture behind an address into a cache file, decodes it from there and deletes the
 * file, so a later call downloads again. A step that fails ends the fetch with none, and a failed
 * download is also logged.
 */
#include "pages/app_system_settings/avatar_download.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QStandardPaths>
#include <QUrl>
#include <chrono>

#include "cloud_api/http/http_client.h"
#include "logging/kq_log.h"

namespace pages::system_settings {

namespace {
constexpr std::chrono::seconds kFetchTimeout{15};
}  // namespace

bool isFetchableAvatarAddress(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

// The address is taken by value because the coroutine still needs it after a wait, when the
// caller's string may be gone.
QCoro::Task<std::optional<QImage>> fetchAvatar(std::string address) {
  if (!isFetchableAvatarAddress(address)) co_return std::nullopt;
  const QString folder =
      QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("avatars"));
  if (!QDir().mkpath(folder)) co_return std::nullopt;
  // The hash gives 40 hex digits, a valid file name whatever characters the address holds.
  const QString name = QString::fromLatin1(
      QCryptographicHash::hash(QByteArray::fromStdString(address), QCryptographicHash::Sha1).toHex());
  const QString path = QDir(folder).filePath(name);
  cloud_api::http::HttpClient client(cloud_api::http::ClientSettings::withTimeouts({}, kFetchTimeout));
  cloud_api::http::RequestOptions options;
  options.maxDownloadBytes = kMaxAvatarDownloadBytes;
  const cloud_api::http::HttpResult result = co_await client.download(address, path.toStdString(), options);
  if (!result.ok()) {
    KQLog::warn("头像下载失败: " + result.error().message);
    QFile::remove(path);
    co_return std::nullopt;
  }
  std::optional<QImage> picture;
  {
    // The inner block closes the reader's file before the removal below, which Windows refuses
    // while the file is open.
    QImageReader reader(path);
    // Asks for the size before pixels are allocated: 4096x4096 at four bytes a pixel is already 64
    // MiB. A picture whose size cannot be told this way is refused.
    const QSize size = reader.size();
    if (size.isValid() && size.width() <= kMaxAvatarSide && size.height() <= kMaxAvatarSide) {
      QImage image = reader.read();
      if (!image.isNull()) picture = std::move(image);
    }
  }
  QFile::remove(path);
  co_return picture;
}

}  // namespace pages::system_settings
