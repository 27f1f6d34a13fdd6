// The account, firmware, preset, sound, alarm-message, cloud-area, log-upload and
// download endpoints of the main API client. The plain POSTs on the main client are
// rows of one table; the rest have steps of their own.
#include <QCoroTask>
#include <QUrl>
#include <algorithm>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/endpoint_rows.h"
#include "cloud_api/http/cache_options.h"
#include "cloud_api/http/credential_mask.h"
#include "cloud_api/http/http_client.h"
#include "logging/kq_log.h"

namespace cloud_api {

namespace {

using http::Json;
using endpoint_rows::localTimeZoneName;
using endpoint_rows::MainPost;
using endpoint_rows::post;
using endpoint_rows::sendMainPost;

using endpoint_rows::kApiLogTag;
constexpr std::chrono::milliseconds kUploadSendTimeout{60000};

constexpr MainPost kFunctionList{"/functionList", false, "/functionList deviceToAppLan"};
constexpr MainPost kFirmwarePreferences{"/user/config/firmware/show", true, "/user/config/firmware/show "};
constexpr MainPost kFirmwareService{"/firmware", false};
constexpr MainPost kPresetToken{"/D001/token", false};
constexpr MainPost kPresetShow{"/D001/show", false, nullptr, "/D001/show  预置位"};
constexpr MainPost kPresetDelete{"/D001/delete", false};
constexpr MainPost kSoundToken{"/resources/private/token", true};
constexpr MainPost kSoundPrivate{"/resources/private/show", true};
constexpr MainPost kSoundPublic{"/resources/public/show", true};
constexpr MainPost kCloudArea{"/D004/area/show", true, "/D004/area/show D004 云储存授权"};
constexpr MainPost kLogSwitch{"/S043", true, nullptr, "S43 log switch"};
constexpr MainPost kQiniuLogSwitch{"/logService/client/switch", true, nullptr, "/logService/client/switch  "};

// A multipart upload of one file under `fileName` in `field`.
http::RequestOptions upload(http::RequestOptions options, std::string url, std::string field,
                            std::filesystem::path file, std::string fileName, std::string contentType) {
  auto form = std::make_shared<http::FormData>();
  form->files.push_back(http::FilePart{std::move(field), std::move(file), std::move(fileName), std::move(contentType)});
  options.method = "POST";
  options.path = std::move(url);
  options.formData = std::move(form);
  options.sendTimeout = kUploadSendTimeout;
  return options;
}

}  // namespace

// ---- the table's rows ----

QCoro::Task<HttpAnswer> AppWebApi::deviceToAppLan(int64_t userId, std::string authKey) {
  return sendMainPost(shared_from_this(), kFunctionList, Json{{"userid", userId}, {"authkey", authKey}});
}

QCoro::Task<HttpAnswer> AppWebApi::getFirmwarePreferences(int64_t userId, std::string authKey) {
  return sendMainPost(shared_from_this(), kFirmwarePreferences, Json{{"userid", userId}, {"authkey", authKey}});
}

QCoro::Task<HttpAnswer> AppWebApi::requestSeverFimwareVersion(std::string language, std::string oemId,
                                                              std::string version) {
  auto self = shared_from_this();
  std::string mark;
  if (env_.appInfo) {
    const auto info = co_await env_.appInfo();
    if (info.ok()) mark = info.value->pushMask.value_or("");
  }
  Json body = {{"language", language}, {"protocol", "https"}, {"oemid", oemId}, {"version", version}, {"mark", mark}};
  co_return co_await sendMainPost(self, kFirmwareService, std::move(body));
}

QCoro::Task<HttpAnswer> AppWebApi::requestPresetToken(std::string userIdText, std::string authKey,
                                                      std::string deviceId, std::string index) {
  return sendMainPost(shared_from_this(), kPresetToken,
                      Json{{"userid", userIdText}, {"authkey", authKey}, {"uid", deviceId}, {"index", index}});
}

QCoro::Task<HttpAnswer> AppWebApi::requestPresetImage(std::string userIdText, std::string authKey,
                                                      std::string deviceId) {
  return sendMainPost(shared_from_this(), kPresetShow,
                      Json{{"userid", userIdText}, {"authkey", authKey}, {"uid", deviceId}});
}

QCoro::Task<HttpAnswer> AppWebApi::requestDeletePresetImage(std::string userIdText, std::string authKey,
                                                            std::string deviceId, std::string index) {
  return sendMainPost(shared_from_this(), kPresetDelete,
                      Json{{"userid", userIdText}, {"authkey", authKey}, {"uid", deviceId}, {"index", index}});
}

QCoro::Task<HttpAnswer> AppWebApi::getSoundToken(std::string userIdText, std::string authKey, std::string name,
                                                 std::string saveTime) {
  // The payload is JSON text written by the JSON library: quotes in the name are escaped.
  const std::string payload = Json{{"name", name}, {"saveTime", saveTime}}.dump();
  return sendMainPost(shared_from_this(), kSoundToken,
                      Json{{"userid", userIdText}, {"authkey", authKey}, {"type", "voice"}, {"payload", payload}});
}

QCoro::Task<HttpAnswer> AppWebApi::getCustomeSoundFile(std::string userIdText, std::string authKey) {
  return sendMainPost(shared_from_this(), kSoundPrivate,
                      Json{{"authkey", authKey}, {"userid", userIdText}, {"type", "voice"}});
}

QCoro::Task<HttpAnswer> AppWebApi::getLocalSoundFile(std::string language) {
  return sendMainPost(shared_from_this(), kSoundPublic, Json{{"type", "voice"}, {"language", language}});
}

QCoro::Task<HttpAnswer> AppWebApi::requestlicensekey(int64_t userId, std::string authKey, std::string deviceId,
                                                     std::shared_ptr<http::CancelToken> cancelToken) {
  return sendMainPost(shared_from_this(), kCloudArea,
                      Json{{"authkey", authKey}, {"userid", userId}, {"uid", deviceId}}, std::move(cancelToken));
}

QCoro::Task<HttpAnswer> AppWebApi::requestLogFileStatus(int64_t userId, std::string authKey) {
  return sendMainPost(shared_from_this(), kLogSwitch, Json{{"userid", userId}, {"authkey", authKey}});
}

QCoro::Task<HttpAnswer> AppWebApi::requestQiniuLogFileStatus(int64_t userId, std::string authKey) {
  return sendMainPost(shared_from_this(), kQiniuLogSwitch, Json{{"userid", userId}, {"authkey", authKey}});
}

// ---- endpoints with steps of their own ----

QCoro::Task<HttpAnswer> AppWebApi::requestUserSummary(int64_t userId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  addCacheOptions(options, true);  // always asks the server
  Json body = {{"userid", userId}};
  co_return co_await send(_httpClient, post(std::move(options), "/user/summary", std::move(body)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestUserRegionlist(std::string key) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  std::string path = "/config";
  if (isDebug_) {
    // Debug builds ask region 1's host, not the development host.
    path = env_.settings.mainUrlOfRegion("1") + "/config";
    KQLog::file("/config 账号区域列表key", kApiLogTag);
  }
  Json body = {{"key", key}};
  co_return co_await send(_httpClient, post(std::move(options), std::move(path), std::move(body)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestFirmwareVersion(std::string version) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  // Plain HTTP: the session's uid and token stay here, and the version is one
  // percent-encoded path segment ("/" or "?" in it cannot change the address).
  options.headers.erase("uid");
  options.headers.erase("token");
  options.method = "GET";
  options.path = "http://" + env_.settings.legacyFirmwareHost + ":" + std::to_string(env_.settings.legacyFirmwarePort) +
                 "/firmware/" + QUrl::toPercentEncoding(QString::fromStdString(version)).toStdString() + "/cn";
  co_return co_await send(_httpClient, std::move(options));
}

QCoro::Task<HttpAnswer> AppWebApi::uploadSoundFile(std::string uploadUrl, std::string accessToken,
                                                   std::filesystem::path file, std::string fileName) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.headers["access_token"] = accessToken;
  co_return co_await send(_httpClient, upload(std::move(options), std::move(uploadUrl), "filename", std::move(file),
                                              std::move(fileName), "multipart/form-data"));
}

QCoro::Task<HttpAnswer> AppWebApi::uploadLogFile(std::string host, std::string accessToken,
                                                 std::filesystem::path file) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.headers["accesstoken"] = accessToken;
  if (vlog_) KQLog::file("uploadLogFile  ", kApiLogTag);
  co_return co_await send(_httpClient, upload(std::move(options), host + "/android", "files", std::move(file),
                                              "logs.log", "application/octet-stream"));
}

QCoro::Task<HttpAnswer> AppWebApi::uploadAppDoFile(std::string host, std::string accessToken,
                                                   std::filesystem::path file) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.headers["accesstoken"] = accessToken;
  if (vlog_) KQLog::file("uploadAppDoFile  ", kApiLogTag);
  co_return co_await send(_httpClient, upload(std::move(options), host + "/", "files", std::move(file), "dos.log",
                                              "application/octet-stream"));
}

QCoro::Task<HttpAnswer> AppWebApi::requestP2PLogFileStatus(int64_t userId, std::string authKey, std::string region) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  const std::string url = env_.settings.mainUrlOfRegion(region) + "/logService/operate/switch";
  if (vlog_) KQLog::file(url, kApiLogTag);
  auto client = std::make_shared<http::HttpClient>();
  Json body = {{"userid", userId}, {"authkey", authKey}};
  co_return co_await send(client, post(std::move(options), url, std::move(body)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestLogSummaryV2(int64_t userId, std::string authKey,
                                                       std::shared_ptr<http::CancelToken> cancelToken, bool useCache) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  const auto zone = co_await localTimeZoneName(env_.localTimeZone);
  if (!zone.ok()) co_return localFailure("the local time zone is not known: " + zone.errorMessage, options);
  options.headers["uid"] = std::to_string(userId);
  options.headers["token"] = authKey;
  options.cancelToken = std::move(cancelToken);
  addCacheOptions(options, !useCache);
  Json body = {{"timeZone", *zone.value}};
  co_return co_await send(_httpClient, post(std::move(options),
                                            _cloudSiteUrl + "/deviceEventMsg/summary/findByTimeZone/user",
                                            std::move(body)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestLogDetailV2(int64_t userId, std::string authKey, std::string deviceId,
                                                      std::string date,
                                                      std::shared_ptr<http::CancelToken> cancelToken,
                                                      std::string cycle, bool useCache) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  const auto zone = co_await localTimeZoneName(env_.localTimeZone);
  if (!zone.ok()) co_return localFailure("the local time zone is not known: " + zone.errorMessage, options);
  options.headers["uid"] = std::to_string(userId);
  options.headers["token"] = authKey;
  options.cancelToken = std::move(cancelToken);
  addCacheOptions(options, !useCache);
  Json body = {{"did", deviceId}, {"timeZone", *zone.value}, {"date", date}, {"cycle", cycle}};
  co_return co_await send(_httpClient,
                          post(std::move(options), _cloudSiteUrl + "/deviceEventMsg/log/findByTimeZone", std::move(body)));
}

QCoro::Task<HttpAnswer> AppWebApi::localDownload(std::string url, std::filesystem::path filePath, int64_t maxBytes) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  // The picture host is whatever the server names: no session credentials go there,
  // and only web addresses are fetched.
  options.headers.erase("uid");
  options.headers.erase("token");
  const QString scheme = QUrl(QString::fromStdString(url)).scheme().toLower();
  if (scheme != "http" && scheme != "https") co_return localFailure("not a web address: " + http::maskUrl(url), options);
  options.method = "GET";
  options.path = std::move(url);
  options.savePath = std::move(filePath);
  options.maxDownloadBytes = std::min(maxBytes, kMaxLocalDownloadBytes);
  auto client = std::make_shared<http::HttpClient>();
  co_return co_await send(client, std::move(options));
}

}  // namespace cloud_api
