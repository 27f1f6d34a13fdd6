// The device endpoints of the main API client: the account's device list, adding,
// binding, updating and deleting devices, the device-authentication and reset
// services, add codes, client rules, the joint-purchase query and the probe of a
// camera's access point.
#include <QCoroTask>
#include <charconv>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/endpoint_rows.h"
#include "cloud_api/http/credential_mask.h"
#include "cloud_api/http/http_client.h"
#include "logging/kq_log.h"

namespace cloud_api {

namespace {

using endpoint_rows::post;
using http::Json;

using endpoint_rows::kApiLogTag;
constexpr const char* kTagV3 = "API V3";
constexpr std::chrono::milliseconds kDeviceListTimeout{5000};
constexpr std::chrono::milliseconds kAddDeviceTimeout{60000};

std::string logText(const Json& value) {
  return http::withoutCredentials(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

QCoro::Task<core::Result<std::string>> askTimeZone(
    std::function<QCoro::Task<core::Result<std::string>>()> ask) {
  if (!ask) co_return core::Result<std::string>::failure("no_time_zone", "no time zone service");
  co_return co_await ask();
}

// The region code as a number ("1" when it does not fit).
int regionNumber(const std::string& digits) {
  int value = 1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size() ? value : 1;
}

}  // namespace

QCoro::Task<HttpAnswer> AppWebApi::requestDevice(int64_t userId, std::string authKey, bool useCache) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.sendTimeout = options.receiveTimeout = kDeviceListTimeout;
  if (isDebug_)
    KQLog::file(std::string("/device/v2/show  设备列表 读取缓存cache:") + (useCache ? "true" : "false"), kApiLogTag);
  const Json body = {{"authkey", authKey}, {"userid", userId}};
  KQLog::file("Request URL:" + _baseUrl + "/device/v2/show", kApiLogTag);
  KQLog::file("headers:" + logText(options.headers), kApiLogTag);
  KQLog::file("parameter:" + logText(body), kApiLogTag);
  addCacheOptions(options, !useCache, "/device/v2/show", std::to_string(userId));
  co_return co_await send(_httpClient, post(std::move(options), "/device/v2/show", body));
}

QCoro::Task<HttpAnswer> AppWebApi::requestDevicePublic(int64_t userId, std::string authKey, std::string deviceId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  addCacheOptions(options, false);
  const Json body = {{"authkey", authKey}, {"userid", userId}, {"did", deviceId}};
  co_return co_await send(_httpClient, post(std::move(options), "/device/v2/public", body));
}

QCoro::Task<HttpAnswer> AppWebApi::requestAddDevice(int64_t userId, std::string authKey, std::string deviceId,
                                                    std::string nickname, std::string type,
                                                    std::optional<std::string> model, std::optional<std::string> mode,
                                                    std::string security) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.sendTimeout = options.receiveTimeout = kAddDeviceTimeout;
  auto client = std::make_shared<http::HttpClient>(co_await _requestBaseOptions());
  const Json body = {{"authkey", authKey},
                     {"userid", userId},
                     {"did", deviceId},
                     {"type", type},
                     {"model", optionalText(model)},
                     {"mode", optionalText(mode)},
                     {"nickname", nickname},
                     {"push", "1"},
                     {"index", 0},
                     {"security", security},
                     {"securityPwd", security},
                     {"doubleCheck", std::to_string(userId)}};
  co_return co_await send(client, post(std::move(options), "/device/v2/add", body));
}

QCoro::Task<HttpAnswer> AppWebApi::requestUpdateDevice(int64_t userId, std::string authKey, std::string deviceId,
                                                       std::string nickname, std::optional<std::string> model,
                                                       std::optional<std::string> mode, std::string security,
                                                       http::Json* info) {
  // The caller's map is changed before the first suspension, so at the call itself.
  Json own = Json::object();
  Json& map = info ? *info : own;
  if (!map.is_object()) map = Json::object();
  map["model"] = optionalText(model);
  map["mode"] = optionalText(mode);
  map["nickname"] = nickname;
  map["security"] = security;
  map["securityPwd"] = security;
  const Json sentInfo = map;

  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  if (isDebug_) KQLog::file("/device/v2/update 修改设备信息", kApiLogTag);
  const Json body = {{"authkey", authKey}, {"userid", userId}, {"did", deviceId}, {"info", sentInfo}};
  co_return co_await send(_httpClient, post(std::move(options), "/device/v2/update", body));
}

QCoro::Task<HttpAnswer> AppWebApi::updateDevice(std::string authKey, std::string userIdText, std::string deviceId,
                                                std::string type, std::string key, std::string value) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  const Json body = {{"authkey", authKey}, {"userid", userIdText}, {"type", type},
                     {"uid", deviceId},    {"key", key},           {"value", value}};
  co_return co_await send(_httpClient, post(std::move(options), "/device/update", body));
}

QCoro::Task<HttpAnswer> AppWebApi::bindIPCDevice(std::string userIdText, std::string authKey, std::string deviceId,
                                                 std::optional<std::string> ciphertext, std::string plaintext,
                                                 std::string name, int scene) {
  auto self = shared_from_this();
  http::ClientSettings settings = co_await _requestHttpBindOptions(isDebug_);
  settings.headers = {{"uid", userIdText}, {"token", authKey}};
  http::RequestOptions options = co_await _requestOptions();
  const auto zone = co_await askTimeZone(env_.localTimeZone);
  if (!zone.ok()) co_return localFailure("the local time zone is not known: " + zone.errorMessage, options);
  const std::string region = (co_await getRegionByCode()).value_or("");
  const std::string area = region.empty() ? "1" : region;
  const std::string gateway = env_.settings.gatewayUrlOfRegion(area);
  if (settings.baseUrl != gateway) {
    KQLog::file("bindIPCDevice /v3/add>>>baseUrl not match area:" + area + " url:" + settings.baseUrl, kTagV3);
    settings.baseUrl = gateway;
  }
  const Json body = {{"did", deviceId},
                     {"userid", userIdText},
                     {"authkey", authKey},
                     {"ciphertext", ciphertext.value_or("")},
                     {"plaintext", plaintext},
                     {"type", "ipc"},
                     {"name", name.empty() ? std::string("Camera") : name},
                     {"dbArea", regionNumber(area)},
                     {"timeZone", *zone.value},
                     {"scene", scene}};
  if (vlog_) KQLog::file("bindIPCDevice /v3/add>>>data:" + logText(body), kTagV3);
  auto client = std::make_shared<http::HttpClient>(std::move(settings));
  co_return co_await send(client, post(std::move(options), isDebug_ ? "/v3/add" : "/device/v3/add", body), false);
}

QCoro::Task<HttpAnswer> AppWebApi::bindNVRDevice(std::string userIdText, std::string authKey, std::string deviceId,
                                                 std::string name, std::string security) {
  auto self = shared_from_this();
  const auto region = co_await getRegionByCode();
  http::RequestOptions options = co_await _requestOptions();
  const Json body = {{"did", deviceId},
                     {"binding",
                      {{"did", deviceId},
                       {"uid", userIdText},
                       {"authkey", authKey},
                       {"name", name},
                       {"type", "NVR"},
                       {"security", security}}},
                     {"regionId", optionalText(region)}};
  logPrint("bindNVRDevice data:" + logText(body));
  auto client = std::make_shared<http::HttpClient>();
  co_return co_await send(client, post(std::move(options), env_.settings.nvrBindingServiceUrl + "/bindDevice", body),
                          false);
}

QCoro::Task<HttpAnswer> AppWebApi::unBindNVRDevice(std::string userIdText, std::string deviceId) {
  auto self = shared_from_this();
  const std::string region = (co_await getRegionByCode()).value_or("");
  const std::string url = env_.settings.mainUrlOfRegion(region.empty() ? "1" : region) + "/nvr/unBindLog";
  http::RequestOptions options = co_await _requestOptions();
  const Json body = {{"did", deviceId}, {"uid", userIdText}};
  auto client = std::make_shared<http::HttpClient>();
  co_return co_await send(client, post(std::move(options), url, body), false);
}

QCoro::Task<HttpAnswer> AppWebApi::requestDeleteDeviceV3(int64_t userId, std::string authKey, std::string deviceId) {
  auto self = shared_from_this();
  http::ClientSettings settings = co_await _requestHttpBindOptions(isDebug_);
  settings.headers = {{"uid", userId}, {"token", authKey}};
  http::RequestOptions options = co_await _requestOptions();
  const std::string path = isDebug_ ? "/v3/delete" : "/device/v3/delete";
  if (vlog_) KQLog::file("requestDeleteDeviceV3 " + path + " start did:" + deviceId, kTagV3);
  const Json body = {{"authkey", authKey}, {"userid", std::to_string(userId)}, {"did", deviceId}};
  auto client = std::make_shared<http::HttpClient>(std::move(settings));
  HttpAnswer answer = co_await send(client, post(std::move(options), path, body));
  if (vlog_) KQLog::file("requestDeleteDeviceV3 response:" + logText(answer.data), kTagV3);
  co_return answer;
}

QCoro::Task<HttpAnswer> AppWebApi::requestDeviceTam9Auth(std::string deviceId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.headers.update(serviceSignatureHeaders(env_.settings.deviceAuthSecretKey, env_.settings.deviceAuthAccessKey));
  const Json body = {{"type", "liteos"}, {"uid", deviceId}, {"oemid", "OEM"},   {"state", "1"}, {"version", "0.0.0.0"},
                     {"dealer", "OEM"},  {"bUseWifi", 0},   {"bHaveTfcard", 0}, {"xVersion", 2}};
  co_return co_await send(_httpClient, post(std::move(options), env_.settings.deviceAuthServiceUrl + "/v2", body),
                          false);
}

QCoro::Task<HttpAnswer> AppWebApi::requestDeviceReset(std::string token) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.headers.update(
      serviceSignatureHeaders(env_.settings.deviceResetSecretKey, env_.settings.deviceResetAccessKey));
  const Json body = {{"token", token}};
  co_return co_await send(_httpClient, post(std::move(options), env_.settings.deviceResetServiceUrl + "/", body),
                          false);
}

QCoro::Task<HttpAnswer> AppWebApi::checkAddCode(int64_t userId, std::string authKey, std::string deviceId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.headers["uid"] = std::to_string(userId);
  options.headers["token"] = authKey;
  (void)co_await askTimeZone(env_.localTimeZone);  // asked as the cloud's other clients do; not used
  const Json body = {{"did", deviceId}};
  KQLog::file("checkAddCode request:" + logText(body), "APP");
  co_return co_await send(_httpClient, post(std::move(options), _cloudSiteUrl + "/device/check/addCode", body), false);
}

QCoro::Task<HttpAnswer> AppWebApi::queryDeviceLimitStatusOnClient(int64_t userId, std::string authKey,
                                                                  std::string deviceId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.headers["uid"] = userId;
  options.headers["token"] = authKey;
  const Json body = {{"did", deviceId}};
  co_return co_await send(_httpClient, post(std::move(options), _cloudSiteUrl + "/rule/restrict_client", body), false);
}

QCoro::Task<HttpAnswer> AppWebApi::queryTurkishLimitStatus(int64_t userId, std::string authKey,
                                                           std::vector<std::string> deviceIds) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.headers["uid"] = userId;
  options.headers["token"] = authKey;
  const Json body = {{"dids", Json(deviceIds)}};
  co_return co_await send(_httpClient, post(std::move(options), _cloudSiteUrl + "/rule/support_turkish_batch", body),
                          false);
}

QCoro::Task<HttpAnswer> AppWebApi::getJointPurchaseDevice(std::string userIdText, std::vector<std::string> deviceIds,
                                                          std::string authKey) {
  auto self = shared_from_this();
  logPrint("getJointPurchaseDevice>>>");
  const std::string url = env_.settings.orderServiceUrl + "/v3/cloudService/check_joint_purchase";
  if (vlog_) KQLog::file("getJointPurchaseDevice url:" + url, kApiLogTag);
  http::RequestOptions options = co_await _requestOptions();
  options.headers["authkey"] = authKey;
  options.headers["uid"] = userIdText;
  const Json body = {{"target", Json(deviceIds)}};
  auto client = std::make_shared<http::HttpClient>();
  co_return co_await send(client, post(std::move(options), url, body), false);
}

QCoro::Task<HttpAnswer> AppWebApi::requestLocalDevice() {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  // The camera's access point speaks plain HTTP: the session's uid and token stay here.
  options.headers.erase("uid");
  options.headers.erase("token");
  options.method = "GET";
  options.path = "http://" + env_.settings.accessPointHost + ":" + std::to_string(env_.settings.accessPointPort) +
                 "/get_status.cgi";
  options.query = {{"loginuse", env_.settings.factoryAdminName}, {"loginpas", env_.settings.factoryAdminPassword}};
  http::ClientSettings settings;
  settings.sendTimeout = std::chrono::seconds(5);
  settings.connectTimeout = std::chrono::seconds(15);
  settings.receiveTimeout = std::chrono::seconds(5);
  auto client = std::make_shared<http::HttpClient>(std::move(settings));
  co_return co_await send(client, std::move(options));
}

}  // namespace cloud_api
