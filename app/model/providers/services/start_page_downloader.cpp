/*
 * Fetches a start-page picture into a file and tells by a bool whether it is there. The address is
 * first checked against the two base addresses of the API client; then the transfer is awaited,
 * and whatever is at the path after a failure is removed. The class keeps no state of its own and
 * reaches the stores through the hooks of DeviceManager.
 */
#include "model/providers/services/start_page_downloader.h"

#include <QString>
#include <QUrl>
#include <system_error>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/credential_mask.h"
#include "logging/kq_log.h"
#include "stores/device_manager.h"

namespace model::services {

namespace {

bool sameOrigin(const QUrl& address, const QUrl& host) {
  return address.scheme().toLower() == host.scheme().toLower() && address.host().toLower() == host.host().toLower() &&
         address.port(address.scheme().toLower() == "https" ? 443 : 80) ==
             host.port(host.scheme().toLower() == "https" ? 443 : 80);
}

}  // namespace

bool isFetchableStartPageAddress(const std::string& url, const std::vector<std::string>& configuredHosts) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!address.isValid() || address.host().isEmpty()) return false;
  const QString scheme = address.scheme().toLower();
  if (scheme == "https") return true;
  if (scheme != "http") return false;
  for (const std::string& configured : configuredHosts) {
    const QUrl host(QString::fromStdString(configured));
    if (host.isValid() && !host.host().isEmpty() && sameOrigin(address, host)) return true;
  }
  return false;
}

QCoro::Task<bool> StartPageDownloader::download(std::string url, std::filesystem::path file) {
  const std::shared_ptr<cloud_api::AppWebApi> api = cloud_api::AppWebApi::getInstance();
  if (!api) co_return false;
  if (!isFetchableStartPageAddress(url, {api->baseUrl(), api->cloudSiteUrl()})) {
    KQLog::warn("start page picture refused: " + cloud_api::http::maskUrl(url));
    co_return false;
  }
  const cloud_api::HttpAnswer answer = co_await api->localDownload(url, file, kMaxStartPagePictureBytes);
  // The error_code overloads report through this object instead of throwing; a missing file simply
  // reads as not regular, and removing it is no error.
  std::error_code error;
  if (answer.statusCode == 200 && std::filesystem::is_regular_file(file, error)) co_return true;
  // Also deletes a file that was at this path before the call, not just a partial download.
  std::filesystem::remove(file, error);
  KQLog::warn("start page picture not fetched (" + std::to_string(answer.statusCode) +
              "): " + cloud_api::http::maskUrl(url));
  co_return false;
}

void installStartPageDownloader() {
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  // setHooks is given a whole set, so the current one is read first and only its downloader is
  // changed.
  stores::StoreHooks hooks = devices.hooks();
  hooks.downloader = std::make_shared<StartPageDownloader>();
  devices.setHooks(std::move(hooks));
}

}  // namespace model::services
