// The cloud-storage and AI-result endpoints of the main API client: the device's
// cloud area (D004 family, on the device's cloud URL), the cloud service state, the
// AOV cloud (d020), the unite cloud (UCS), alarm pictures and files ("push"), the AI
// results on the gateway and the bird-detection AI service.
#include <QCoroTask>
#include <QDateTime>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/endpoint_rows.h"
#include "cloud_api/http/cache_options.h"
#include "cloud_api/http/credential_mask.h"
#include "cloud_api/http/http_client.h"
#include "core/clock.h"
#include "logging/kq_log.h"

namespace cloud_api {

namespace {

using endpoint_rows::localTimeZoneName;
using endpoint_rows::MainPost;
using endpoint_rows::post;
using endpoint_rows::sendMainPost;
using http::Json;

constexpr int64_t kHourMs = 3600LL * 1000;
constexpr int64_t kDayMs = 24 * kHourMs;

constexpr MainPost kCloudSupport{"/D004/isSupport", false, "/D004/isSupport"};
constexpr MainPost kCloudInfo{"/D004/info", true};
constexpr MainPost kCloudSwitch{"/D004/pause", true};
constexpr MainPost kCloudExpiration{"/D015/status/show", false};
constexpr MainPost kCloudPackages{"/D015/cycle/list", false};
constexpr MainPost kD1ImageUrl{"/push/D1/imgurl", true};

void setCache(http::RequestOptions& options, int64_t maxAgeMs, bool forceRefresh, std::optional<std::string> primary,
              std::string sub) {
  http::CacheOptions cache;
  cache.maxAgeMs = maxAgeMs;
  cache.forceRefresh = forceRefresh;
  cache.primaryKey = std::move(primary);
  cache.subKey = std::move(sub);
  http::setCacheOptions(options.extra, cache);
}

// "ignoreKey" when the local day of `startSeconds` is today.
std::string todayMark(int64_t startSeconds) {
  const QDate day = QDateTime::fromSecsSinceEpoch(startSeconds).date();
  return day == core::Clock::instance().now().date() ? "ignoreKey" : "";
}

// The picture URL up to its first "?e".
std::string coverKey(const std::string& url) { return url.substr(0, url.find("?e")); }

Json aovBody(const std::string& deviceId, int64_t userId, const std::string& authKey, int64_t start, int64_t end,
             int cycle) {
  return {{"did", deviceId}, {"userid", userId}, {"authkey", authKey}, {"start", start},
          {"end", end},      {"cycle", cycle},   {"isHistory", false}};
}

http::RequestOptions get(http::RequestOptions options, std::string url, Json query) {
  options.method = "GET";
  options.path = std::move(url);
  options.query = std::move(query);
  return options;
}

}  // namespace

// ---- device cloud area ----

QCoro::Task<HttpAnswer> AppWebApi::requestCloudOneDay(std::string cloudUrl, std::string licenseKey, std::string day,
                                                      std::string deviceId,
                                                      std::shared_ptr<http::CancelToken> cancelToken, bool useCache) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  const auto zone = co_await localTimeZoneName(env_.localTimeZone);
  if (!zone.ok()) co_return localFailure("the local time zone is not known: " + zone.errorMessage, options);
  options.headers["api-version"] = "2";
  options.cancelToken = std::move(cancelToken);
  setCache(options, 8 * kHourMs, !useCache, "/D004/group/show", "date=" + day + " and uid=" + deviceId);
  Json body = {{"licenseKey", licenseKey}, {"uid", deviceId}, {"date", day}, {"timeZone", *zone.value}};
  const auto oneCallWithCache = makeClient(http::ClientSettings{}).client;
  co_return co_await send(oneCallWithCache, post(std::move(options), cloudUrl + "/D004/group/show", std::move(body)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestCloudSummary(std::string cloudUrl, std::string licenseKey,
                                                       std::string deviceId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  const auto zone = co_await localTimeZoneName(env_.localTimeZone);
  if (!zone.ok()) co_return localFailure("the local time zone is not known: " + zone.errorMessage, options);
  Json body = {{"licenseKey", licenseKey}, {"uid", deviceId}, {"timeZone", *zone.value}};
  auto client = std::make_shared<http::HttpClient>();
  co_return co_await send(client, post(std::move(options), cloudUrl + "/D004/summary/show", std::move(body)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestCloudVideo(std::string cloudUrl, std::string licenseKey,
                                                     std::vector<std::string> segmentKeys, std::string deviceId,
                                                     std::shared_ptr<http::CancelToken> cancelToken) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.headers["api-version"] = "2";
  options.cancelToken = std::move(cancelToken);
  const std::string url = cloudUrl + "/D004/file/url";
  if (isDebug_) KQLog::file("requestCloudVideo " + http::maskUrl(url), "API接口");
  Json body = {{"licenseKey", licenseKey}, {"uid", deviceId}, {"time", Json(segmentKeys)}};
  auto client = std::make_shared<http::HttpClient>();
  co_return co_await send(client, post(std::move(options), url, std::move(body)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestCloudCover(std::string cloudUrl, std::string licenseKey,
                                                     std::string pictureUrl, std::string deviceId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.headers["api-version"] = "2";
  setCache(options, http::daysToMs(_cacheMaxAge), false, "/D004/cover", coverKey(pictureUrl));
  Json body = {{"licenseKey", licenseKey}, {"uid", deviceId}, {"url", pictureUrl}};
  const auto oneCallWithCache = makeClient(http::ClientSettings{}).client;
  co_return co_await send(oneCallWithCache, post(std::move(options), cloudUrl + "/D004/cover", std::move(body)));
}

// ---- cloud service state ----

QCoro::Task<HttpAnswer> AppWebApi::queryCloudSupport(std::string deviceId) {
  return sendMainPost(shared_from_this(), kCloudSupport, Json{{"did", deviceId}});
}

QCoro::Task<HttpAnswer> AppWebApi::getCloudInfo(std::string deviceId) {
  return sendMainPost(shared_from_this(), kCloudInfo, Json{{"uid", deviceId}});
}

QCoro::Task<HttpAnswer> AppWebApi::controlCloudSwitch(std::string userIdText, std::string authKey,
                                                      std::string deviceId, std::string action) {
  return sendMainPost(shared_from_this(), kCloudSwitch,
                      Json{{"userid", userIdText}, {"authkey", authKey}, {"uid", deviceId}, {"action", action}});
}

QCoro::Task<HttpAnswer> AppWebApi::queryDeviceCloudExpirationTime(std::string deviceId) {
  return sendMainPost(shared_from_this(), kCloudExpiration, Json{{"did", deviceId}});
}

QCoro::Task<HttpAnswer> AppWebApi::getPayCloudPackageInfo(std::string deviceId) {
  return sendMainPost(shared_from_this(), kCloudPackages, Json{{"did", deviceId}});
}

QCoro::Task<HttpAnswer> AppWebApi::requestPayAovInfo(std::string deviceId, int64_t userId, std::string authKey) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  Json body = {{"did", deviceId}, {"userid", userId}, {"authkey", authKey}};
  co_return co_await send(_httpClient, post(std::move(options), _baseUrl + "/d020/info", std::move(body)));
}

// ---- AOV cloud ----

QCoro::Task<HttpAnswer> AppWebApi::requestAovCloudOneDay(std::string baseUrl, std::string deviceId, int64_t userId,
                                                         std::string authKey, int64_t start, int64_t end, int cycle,
                                                         std::shared_ptr<http::CancelToken> cancelToken,
                                                         bool useCache) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  logPrint("requestAovCloudOneDay did:" + deviceId + " start:" + std::to_string(start) + " end:" + std::to_string(end));
  options.cancelToken = std::move(cancelToken);
  setCache(options, 8 * kHourMs, !useCache, "/D020/group/show",
           "start=" + std::to_string(start) + " and uid=" + deviceId + " " + todayMark(start));
  const auto oneCallWithCache = makeClient(http::ClientSettings{}).client;
  co_return co_await send(oneCallWithCache, post(std::move(options), baseUrl + "/d020/timeAxis/query",
                                                      aovBody(deviceId, userId, authKey, start, end, cycle)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestAovCloudVideoUrl(std::string baseUrl, std::string deviceId, int64_t userId,
                                                           std::string authKey, int64_t start, int64_t end,
                                                           int cycle) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  logPrint("requestAovCloudVideoUrl did:" + deviceId + " start:" + std::to_string(start));
  auto client = std::make_shared<http::HttpClient>();
  co_return co_await send(client, post(std::move(options), baseUrl + "/d020/file/url",
                                       aovBody(deviceId, userId, authKey, start, end, cycle)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestAovCloudSummary(std::string baseUrl, std::string deviceId, int64_t userId,
                                                          std::string authKey) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  const auto zone = co_await localTimeZoneName(env_.localTimeZone);
  if (!zone.ok()) co_return localFailure("the local time zone is not known: " + zone.errorMessage, options);
  logPrint("requestAovCloudSummary did:" + deviceId + " timeZone:" + *zone.value);
  Json body = {{"did", deviceId}, {"userid", userId}, {"authkey", authKey}, {"timeZone", *zone.value},
               {"isHistory", false}};
  auto client = std::make_shared<http::HttpClient>();
  co_return co_await send(client, post(std::move(options), baseUrl + "/d020/summary/show", std::move(body)));
}

// ---- unite cloud ----

QCoro::Task<HttpAnswer> AppWebApi::requestUniteCloudOneDay(std::string url, std::string deviceId, std::string userId,
                                                           int channelTotal, int64_t beginMs, int64_t endMs,
                                                           std::string provider, std::string bucket,
                                                           std::shared_ptr<http::CancelToken> cancelToken,
                                                           bool useCache) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.cancelToken = std::move(cancelToken);
  setCache(options, kDayMs, !useCache, "/UCS/video/timelines",
           "start=" + std::to_string(beginMs) + " and uid=" + deviceId + todayMark(beginMs / 1000));
  Json query = {{"deviceid", deviceId},
                {"userid", userId},
                {"channelTotal", channelTotal},
                {"begin", std::to_string(beginMs)},
                {"end", std::to_string(endMs)},
                {"provider", provider},
                {"bucket", bucket}};
  const auto oneCallWithCache = makeClient(http::ClientSettings{}).client;
  co_return co_await send(oneCallWithCache, get(std::move(options), std::move(url), std::move(query)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestUniteCloudSummary(std::string url, std::string deviceId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  const auto zone = co_await localTimeZoneName(env_.localTimeZone);
  if (!zone.ok()) co_return localFailure("the local time zone is not known: " + zone.errorMessage, options);
  logPrint("requestUniteCloudSummary did:" + deviceId + " timeZone:" + *zone.value);
  Json query = {{"deviceid", deviceId}, {"timeZone", *zone.value}};
  auto client = std::make_shared<http::HttpClient>();
  co_return co_await send(client, get(std::move(options), std::move(url), std::move(query)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestUniteCloudVideoUrl(std::string url, std::string deviceId,
                                                             std::string userId, int channel, int64_t beginMs,
                                                             int64_t endMs, std::string name, std::string provider,
                                                             std::string bucket) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  Json query = {{"deviceid", deviceId},         {"userid", userId},   {"channel", channel},
                {"begin", std::to_string(beginMs)}, {"end", std::to_string(endMs)}, {"provider", provider},
                {"bucket", bucket},             {"name", name}};
  auto client = std::make_shared<http::HttpClient>();
  co_return co_await send(client, get(std::move(options), std::move(url), std::move(query)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestUniteCloudImageListUrls(std::string url, std::string deviceId,
                                                                  std::string userId, int channel,
                                                                  std::vector<int64_t> beginMs, std::string provider,
                                                                  std::string bucket) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  Json begins = Json::array();
  for (const int64_t begin : beginMs) begins.push_back(std::to_string(begin));
  Json body = {{"deviceid", deviceId}, {"userid", userId},     {"channel", std::to_string(channel)},
               {"begin", begins},      {"provider", provider}, {"bucket", bucket}};
  auto client = std::make_shared<http::HttpClient>();
  co_return co_await send(client, post(std::move(options), std::move(url), std::move(body)));
}

QCoro::Task<HttpAnswer> AppWebApi::requestUniteCloudImageUrl(std::string url, std::string deviceId,
                                                             std::string userId, int channel, int64_t beginMs,
                                                             int64_t endMs, std::string name, std::string provider,
                                                             std::string bucket) {
  return requestUniteCloudVideoUrl(std::move(url), std::move(deviceId), std::move(userId), channel, beginMs, endMs,
                                   std::move(name), std::move(provider), std::move(bucket));
}

QCoro::Task<HttpAnswer> AppWebApi::requestBKMessageVideoUrl(std::string url, std::string userId, int channel,
                                                            std::string deviceId, int64_t beginMs, int64_t endMs,
                                                            std::string provider, std::string bucket) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  Json query = {{"userid", userId},
                {"deviceid", deviceId},
                {"channel", channel},
                {"begin", std::to_string(beginMs)},
                {"end", std::to_string(endMs)},
                {"fileType", "ram"},
                {"provider", provider},
                {"bucket", bucket}};
  co_return co_await send(_httpClient, get(std::move(options), std::move(url), std::move(query)), false);
}

// ---- alarm pictures and files ----

QCoro::Task<HttpAnswer> AppWebApi::requestD1ImageUrl(int64_t userId, std::string authKey, std::string fileName) {
  return sendMainPost(shared_from_this(), kD1ImageUrl,
                      Json{{"authkey", authKey}, {"userid", userId}, {"filename", fileName}});
}

QCoro::Task<HttpAnswer> AppWebApi::requestCouldUrl(int64_t userId, std::string authKey, std::string fileId,
                                                   bool useCache, std::shared_ptr<http::CancelToken> cancelToken) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.cancelToken = std::move(cancelToken);
  addCacheOptions(options, !useCache, std::nullopt, "fileId=" + fileId + " and fileType=D009");
  Json body = {{"authkey", authKey}, {"userid", userId}, {"fileid", fileId}, {"type", "D009"}};
  co_return co_await send(_httpClient, post(std::move(options), "/push/fileid", std::move(body)));
}

// ---- AI results ----

namespace {

QCoro::Task<HttpAnswer> sendAiQuery(std::shared_ptr<AppWebApi> api, std::string url, const char* logLine,
                                    int64_t userId, std::string authKey, Json body) {
  http::RequestOptions options = co_await api->_requestOptions();
  options.headers["uid"] = std::to_string(userId);
  options.headers["token"] = authKey;
  KQLog::file(logLine + http::withoutCredentials(body).dump(), "APP");
  co_return co_await api->send(api->mainClient(), post(std::move(options), std::move(url), std::move(body)), false);
}

}  // namespace

QCoro::Task<HttpAnswer> AppWebApi::queryAIResult(int64_t userId, std::string authKey, std::string deviceId,
                                                 std::string day) {
  auto self = shared_from_this();
  const auto zone = co_await localTimeZoneName(env_.localTimeZone);
  if (!zone.ok()) co_return localFailure("the local time zone is not known: " + zone.errorMessage, {});
  Json body = {{"did", deviceId}, {"timeZone", *zone.value}, {"date", day}, {"aiTransferType", "default"}};
  co_return co_await sendAiQuery(self, _cloudSiteUrl + "/aiTransfer/find/aiResult", "queryAIResult start para:",
                                 userId, std::move(authKey), std::move(body));
}

QCoro::Task<HttpAnswer> AppWebApi::queryAIRecognizeResult(int64_t userId, std::string authKey, std::string deviceId,
                                                          std::string day) {
  auto self = shared_from_this();
  const auto zone = co_await localTimeZoneName(env_.localTimeZone);
  if (!zone.ok()) co_return localFailure("the local time zone is not known: " + zone.errorMessage, {});
  Json body = {{"did", deviceId}, {"timeZone", *zone.value}, {"date", day}};
  co_return co_await sendAiQuery(self, _cloudSiteUrl + "/ai_100/log/find/V2", "queryAIRecognizeResult request:",
                                 userId, std::move(authKey), std::move(body));
}

// ---- bird-detection AI ----

QCoro::Task<HttpAnswer> AppWebApi::setRequestAiBirdState(std::string deviceId, bool action, int64_t userId,
                                                         std::string authKey) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  Json body = {{"did", deviceId}, {"action", action}, {"userid", userId}, {"authkey", authKey}};
  co_return co_await send(_httpClient,
                          post(std::move(options), env_.settings.birdAiServiceUrl + "/D018/pause", std::move(body)),
                          false);
}

QCoro::Task<HttpAnswer> AppWebApi::getRequestAiBirdShow(std::string deviceId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  Json body = {{"did", deviceId}};
  co_return co_await send(_httpClient, post(std::move(options), env_.settings.birdAiServiceUrl + "/D018/status/show",
                                            std::move(body)));
}

}  // namespace cloud_api
