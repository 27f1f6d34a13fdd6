// The account endpoints of the account and configuration client (gateway of the
// account's region, shared client) and its configuration and voucher endpoints
// (configuration host of the region, a new client per request).
#include <QCoroTask>

#include "cloud_api/app_web_client/app_web_client.h"
#include "cloud_api/http/http_client.h"
#include "cloud_api/http/credential_mask.h"
#include "logging/kq_log.h"

namespace cloud_api {

namespace {

using http::Json;
using Account = AppWebClient::AccountEndpoint;
using Config = AppWebClient::ConfigEndpoint;

constexpr const char* kAccountTagV3 = "API接口V3";

constexpr Account kLoginTextOfId{"/login/textOfId", true, false, true};
constexpr Account kDelQuery{"/del/query", true, false, true};
constexpr Account kLoginCommon{"/login/common", true, false, true};
constexpr Account kLoginIsolation{"/rule/account", false, true, true};
constexpr Account kShowForId{"/show/forId", true, true, true};
constexpr Account kLoginAuto{"/login/auto", true, true, false};  // its own lines
constexpr Account kLogout{"/logout", true, true, true};
constexpr Account kPasswordUpdate{"/password/update", true, true, true};
constexpr Account kUserName{"/show/update/realname", true, true, false};
constexpr Account kUploadHead{"/avatar/token", true, true, false};

constexpr Config kUserSystem{"/custom-config/api/config/get/user/system", false, false};
constexpr Config kUserCustom{"/custom-config/api/config/get/user/custom", false, false};
constexpr Config kDeviceCustom{"/custom-config/api/config/get/device/custom", false, false};
constexpr Config kDeviceVas{"/custom-config/api/config/get/device/vas", false, false};
constexpr Config kAdUser{"/custom-config/api/config/get/user/ads", false, false};
constexpr Config kAdExperiments{"/custom-config/api/experiments/evaluate", false, false};
constexpr Config kVoucherV2{"/voucherClient/currentVoucher/selectVoucherByDeviceIdsV2", true, true};
constexpr Config kAiJoyStatus{"/voucherClient/currentVoucher/selectVoucherByDeviceIds", false, true};

}  // namespace

QCoro::Task<HttpAnswer> AppWebClient::sendAccount(const AccountEndpoint& endpoint, std::optional<std::string> uid,
                                                  std::optional<std::string> token, Json body) {
  auto self = shared_from_this();
  co_await ready();
  http::RequestOptions options = co_await _requestOptions(std::move(uid), std::move(token));
  options.method = "POST";
  options.path = endpoint.underUserPath ? userPath + endpoint.path : std::string(endpoint.path);
  options.data = std::move(body);
  if (vlog && endpoint.verbosePath) KQLog::file(options.path, kAccountTagV3);
  co_return co_await sendOn(httpClient_, std::move(options));
}

QCoro::Task<HttpAnswer> AppWebClient::sendConfig(const ConfigEndpoint& endpoint, std::string userId,
                                                 std::string authKey, std::optional<std::string> tag, Json body) {
  auto self = shared_from_this();
  const auto region = co_await _getRegionByCode();
  if (!region && !endpoint.voucher) KQLog::file("regionCode value is null", "APP");
  const std::string host =
      endpoint.defaultHostAlways ? env_.settings.configServiceUrl : env_.settings.configUrlOfRegion(region.value_or(""));
  http::RequestOptions options = co_await _requestOptions(userId, authKey);
  options.headers["appyy-token"] = authKey;
  if (region) options.headers["dbArea"] = *region;
  if (tag) options.headers["If-None-Match"] = *tag;
  co_await _appendOsHeaders(options);
  options.method = "POST";
  options.path = host + endpoint.path;
  options.data = std::move(body);
  if (vlog && !endpoint.voucher) KQLog::file(http::maskUrl(options.path), "APP");
  co_return co_await sendOn(std::make_shared<http::HttpClient>(), std::move(options));
}

// ---- account endpoints ----

QCoro::Task<HttpAnswer> AppWebClient::loginTextOfId(std::string oemId, std::string text, bool skipName) {
  return sendAccount(kLoginTextOfId, std::nullopt, std::nullopt,
                     Json{{"text", text}, {"oemid", oemId}, {"skipName", skipName}});
}

QCoro::Task<HttpAnswer> AppWebClient::delQuery(std::string userId) {
  return sendAccount(kDelQuery, std::nullopt, std::nullopt, Json{{"uid", userId}});
}

QCoro::Task<HttpAnswer> AppWebClient::loginCommon(std::string password, std::string userId) {
  return sendAccount(kLoginCommon, std::nullopt, std::nullopt, Json{{"uid", userId}, {"password", password}});
}

QCoro::Task<HttpAnswer> AppWebClient::accountLoginIsolation(std::string authKey, std::string userId) {
  return sendAccount(kLoginIsolation, userId, authKey, Json::object());
}

QCoro::Task<HttpAnswer> AppWebClient::showForId(std::string authKey, std::string userId) {
  return sendAccount(kShowForId, userId, authKey, Json{{"uid", userId}, {"token", authKey}});
}

QCoro::Task<HttpAnswer> AppWebClient::loginAuto(std::string authKey, std::string language, std::string userId) {
  auto self = shared_from_this();
  co_await ready();
  if (vlog) KQLog::file(userPath + kLoginAuto.path + " uid:" + userId + " language:" + language, kAccountTagV3);
  const auto country = co_await _getUserSelectedCountryCode();
  KQLog::file(country ? "headers country_code:" + *country : std::string("headers country_code is null"), kAccountTagV3);
  Json body = {{"language", language}};
  co_return co_await sendAccount(kLoginAuto, userId, authKey, std::move(body));
}

QCoro::Task<HttpAnswer> AppWebClient::logout(std::string authKey, std::string userId) {
  return sendAccount(kLogout, userId, authKey, Json{{"uid", userId}});
}

QCoro::Task<HttpAnswer> AppWebClient::passwordUpdate(std::string newPassword, std::string oldPassword,
                                                     std::string authKey, std::string userId) {
  return sendAccount(kPasswordUpdate, userId, authKey,
                     Json{{"uid", userId}, {"oldPassword", oldPassword}, {"newPassword", newPassword}});
}

QCoro::Task<HttpAnswer> AppWebClient::requestUserName(int64_t userId, std::string authKey, std::string realname) {
  const std::string id = std::to_string(userId);
  return sendAccount(kUserName, id, authKey, Json{{"uid", id}, {"realname", realname}});
}

QCoro::Task<HttpAnswer> AppWebClient::requestUploadHead(int64_t userId, std::string authKey) {
  return sendAccount(kUploadHead, std::to_string(userId), authKey, Json::object());
}

// ---- configuration and voucher endpoints ----

QCoro::Task<HttpAnswer> AppWebClient::requestUserSystemConfig(std::string userId, std::string authKey) {
  return sendConfig(kUserSystem, std::move(userId), std::move(authKey), std::nullopt, Json());
}

QCoro::Task<HttpAnswer> AppWebClient::requestUserCustomConfig(std::string userId, std::string authKey,
                                                              std::optional<std::string> tag,
                                                              std::optional<Json> labelMark,
                                                              std::optional<Json> userLabel) {
  Json body = Json::object();
  if (labelMark) body["labelMark"] = *labelMark;
  if (userLabel) body["userLabel"] = *userLabel;
  return sendConfig(kUserCustom, std::move(userId), std::move(authKey), std::move(tag), std::move(body));
}

QCoro::Task<HttpAnswer> AppWebClient::requestDeviceCustomConfig(std::string userId, std::string authKey,
                                                                std::optional<std::string> tag, Json targetList) {
  return sendConfig(kDeviceCustom, std::move(userId), std::move(authKey), std::move(tag),
                    Json{{"targetInfoList", std::move(targetList)}});
}

QCoro::Task<HttpAnswer> AppWebClient::requestDeviceVas(std::string userId, std::string authKey,
                                                       std::optional<std::string> tag, Json targetList) {
  return sendConfig(kDeviceVas, std::move(userId), std::move(authKey), std::move(tag),
                    Json{{"targetInfoList", std::move(targetList)}});
}

QCoro::Task<HttpAnswer> AppWebClient::requestAdUserConfig(std::string userId, std::string authKey, Json deviceList,
                                                          std::optional<std::string> tag) {
  return sendConfig(kAdUser, std::move(userId), std::move(authKey), std::move(tag),
                    Json{{"deviceInfos", std::move(deviceList)}});
}

QCoro::Task<HttpAnswer> AppWebClient::requestAdExperimentsEvaluate(std::string userId, std::string authKey,
                                                                   std::optional<std::string> tag) {
  return sendConfig(kAdExperiments, std::move(userId), std::move(authKey), std::move(tag), Json());
}

QCoro::Task<HttpAnswer> AppWebClient::requestDeviceVoucher(std::string userId, std::string authKey,
                                                           std::vector<std::string> deviceIds,
                                                           std::optional<std::string> hash) {
  Json body = {{"deviceIds", Json(deviceIds)}};
  if (hash && !hash->empty()) body["hash"] = *hash;
  return sendConfig(kVoucherV2, std::move(userId), std::move(authKey), std::nullopt, std::move(body));
}

QCoro::Task<HttpAnswer> AppWebClient::requestAiJoyStatus(std::string userId, std::string authKey,
                                                         std::vector<std::string> deviceIds) {
  return sendConfig(kAiJoyStatus, std::move(userId), std::move(authKey), std::nullopt, Json(deviceIds));
}

}  // namespace cloud_api
