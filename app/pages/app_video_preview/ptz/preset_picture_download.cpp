#include "pages/app_video_preview/ptz/preset_picture_download.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <chrono>

#include "cloud_api/http/http_client.h"
#include "logging/kq_log.h"
#include "pages/app_video_preview/ptz/preset_slots.h"

namespace pages {

namespace preset_picture_download {

using namespace std::chrono_literals;
constexpr auto kTimeout = 60s;

bool allowedAddress(const std::string& url) {
  const QUrl address(QString::fromStdString(url));
  if (!address.isValid() || address.host().isEmpty()) return false;
  const QString scheme = address.scheme().toLower();
  return scheme == "https" || (scheme == "http" && PresetPictureDownload::allowPlainHttp);
}

bool writeAtomically(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace preset_picture_download

QCoro::Task<bool> downloadFileBytes(PresetPictureDownload::Progress progress, QString path, std::string url) {
  using namespace preset_picture_download;
  if (!allowedAddress(url)) {
    KQLog::file("预置位图片地址被拒绝 (not https)", "PC");
    co_return false;
  }
  auto settings = cloud_api::http::ClientSettings::withTimeouts("", kTimeout);
  settings.maxAnswerBytes = PresetPictureDownload::maxBytes;
  cloud_api::http::HttpClient client(std::move(settings));
  cloud_api::http::RequestOptions request;
  request.path = url;
  auto getting = client.send(std::move(request));
  const auto result = co_await std::move(getting);
  if (!result.ok() || !result.response().data.is_string()) {
    KQLog::file("下载失败,无数据", "PC");
    co_return false;
  }
  const std::string& body = result.response().data.get_ref<const std::string&>();
  const QByteArray bytes(body.data(), qsizetype(body.size()));
  if (bytes.isEmpty() || !isJpegPicture(bytes)) {
    KQLog::file("下载失败,不是图片", "PC");
    co_return false;
  }
  if (!writeAtomically(path, bytes)) co_return false;
  if (progress) progress(bytes.size(), bytes.size());
  co_return true;
}

}  // namespace pages
