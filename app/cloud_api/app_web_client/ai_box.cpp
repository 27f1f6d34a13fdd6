// The AI-box sub-client of AppWebClient: its own access token from a log-in with the
// account's user id and auth key, four operations, answers normalised from the two
// envelope forms, and HTTP errors whose body asks for a new log-in repaired by logging
// in again and replaying the request, counted down by the "try_count" header.
#include <QCoroTask>
#include <algorithm>
#include <cctype>
#include <charconv>

#include "cloud_api/app_web_client/ai_box_envelope.h"
#include "cloud_api/app_web_client/app_web_client.h"
#include "cloud_api/http/http_client.h"
#include "logging/kq_log.h"
#include "platform/shared_reply.h"

namespace cloud_api {

namespace {

using http::Json;

constexpr const char* kLoginPath = "/auth/account/TokenLogin";
constexpr const char* kAiBoxTag = "APP";

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

int tryCountOf(const http::RequestOptions& request) {
  const std::string text = request.header("try_count").value_or("");
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

HttpAnswer failureAnswer(const std::string& message, std::shared_ptr<const http::RequestOptions> request) {
  HttpAnswer answer;
  answer.statusCode = -1;
  answer.data = message;
  answer.request = std::move(request);
  return answer;
}

std::optional<std::string> accessTokenOf(const HttpAnswer& answer) {
  if (answer.statusCode != 200 || !answer.data.is_object()) return std::nullopt;
  const auto found = answer.data.find("AccessToken");
  if (found == answer.data.end() || !found->is_string() || found->get<std::string>().empty()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

void AppWebClient::aiRegion(std::optional<std::string> region) {
  if (region != _aiRegionValue) _aiToken = std::string();
  _aiRegionValue = std::move(region);
}

void AppWebClient::aiFactoryName(const std::string& name) { _aiFactoryName = lowerCase(name); }

http::ClientSettings AppWebClient::aiClientSettings() const {
  const std::string region = lowerCase(_aiRegionValue.value_or(""));
  std::string base = region.empty() ? env_.settings.aiBoxDefaultUrl() : env_.settings.aiBoxUrlOfRegion(region);
  if (_aiFactoryName && !_aiFactoryName->empty()) base += "/" + *_aiFactoryName;
  return http::ClientSettings::withTimeouts(std::move(base), kAiTimeout);
}

Json AppWebClient::aiRequestOptions(int tryCount) const {
  return Json{{"Authorization", _aiToken.value_or("")}, {"platform", "app"}, {"try_count", std::to_string(tryCount)}};
}

HttpAnswer AppWebClient::compatibleResponse(HttpAnswer answer) { return ai_box::compatibleResponse(std::move(answer)); }

std::optional<HttpAnswer> AppWebClient::refuseUnsafeAiNames(const http::RequestOptions& options) const {
  const auto unsafe = [](const std::optional<std::string>& name) {
    return name && !name->empty() && !ai_box::isSafeName(*name);
  };
  if (!unsafe(_aiRegionValue) && !unsafe(_aiFactoryName)) return std::nullopt;
  KQLog::file("AI box: refused an unusable region or factory name", kAiBoxTag);
  return failureAnswer("Refused: the AI-box region or factory name is not a plain name",
                       std::make_shared<const http::RequestOptions>(options));
}

QCoro::Task<HttpAnswer> AppWebClient::sendAi(http::RequestOptions options) {
  auto self = shared_from_this();
  if (auto refused = refuseUnsafeAiNames(options)) co_return std::move(*refused);
  auto client = std::make_shared<http::HttpClient>(aiClientSettings());
  auto pending29 = client->send(std::move(options));
  http::HttpResult result = co_await std::move(pending29);
  if (result.ok()) co_return compatibleResponse(std::move(result.response()));
  http::HttpError error = std::move(result.error());
  auto pending30 = _aiErrorResponse(std::move(error));
  co_return co_await std::move(pending30);
}

QCoro::Task<HttpAnswer> AppWebClient::requestAiLogin(std::string authKey, std::string userId, int tryLogin) {
  auto self = shared_from_this();
  if (auto pending = _aiLoginFuture) co_return co_await platform::SharedReply<HttpAnswer>::wait(pending);
  auto reply = std::make_shared<platform::SharedReply<HttpAnswer>>();
  _aiLoginFuture = reply;
  auto login = _requestAiLoginUnlocked(std::move(authKey), std::move(userId), tryLogin);
  HttpAnswer answer = co_await std::move(login);
  if (_aiLoginFuture == reply) _aiLoginFuture.reset();
  reply->set(answer);
  co_return answer;
}

QCoro::Task<HttpAnswer> AppWebClient::_requestAiLoginUnlocked(std::string authKey, std::string userId, int tryCount) {
  auto self = shared_from_this();
  aiLoginToken = authKey;
  aiLoginUid = userId;
  KQLog::file("进登录了-------", kAiBoxTag);
  const auto region = co_await _getRegionByCode();
  http::RequestOptions options;
  options.method = "POST";
  options.path = kLoginPath;
  options.headers = Json{{"Authorization", userId + ":" + authKey}, {"platform", "app"}};
  if (region) options.headers["Area"] = *region;
  options.headers["try_count"] = std::to_string(tryCount);
  auto pending32 = sendAi(std::move(options));
  co_return co_await std::move(pending32);
}

QCoro::Task<HttpAnswer> AppWebClient::requestAiAgentList(std::string authKey, std::string userId) {
  auto self = shared_from_this();
  if (_aiToken.value_or("").empty()) {
    auto login = requestAiLogin(std::move(authKey), std::move(userId));
    const HttpAnswer answer = co_await std::move(login);
    const auto token = accessTokenOf(answer);
    if (token && _aiToken.value_or("").empty()) _aiToken = *token;
  }
  http::RequestOptions options;
  options.method = "GET";
  options.path = "/user/device/Lists";
  options.headers = aiRequestOptions();
  auto pending33 = sendAi(std::move(options));
  co_return co_await std::move(pending33);
}

QCoro::Task<HttpAnswer> AppWebClient::requestBindAIDevice(std::string deviceId) {
  http::RequestOptions options;
  options.method = "POST";
  options.path = "/user/device/Bind";
  options.data = Json{{"DeviceID", deviceId}};
  options.headers = aiRequestOptions();
  auto pending34 = sendAi(std::move(options));
  co_return co_await std::move(pending34);
}

QCoro::Task<HttpAnswer> AppWebClient::requestQueryDeviceTypeLanguage(std::string deviceType) {
  http::RequestOptions options;
  options.method = "GET";
  options.path = "/device/Language";
  options.query = Json{{"DeviceType", deviceType}};
  options.headers = aiRequestOptions();
  auto pending35 = sendAi(std::move(options));
  co_return co_await std::move(pending35);
}

QCoro::Task<HttpAnswer> AppWebClient::requestResetAiUserConfig() {
  http::RequestOptions options;
  options.method = "DELETE";
  options.path = "/user/device/UnBindAll";
  options.headers = aiRequestOptions();
  auto pending36 = sendAi(std::move(options));
  co_return co_await std::move(pending36);
}

QCoro::Task<HttpAnswer> AppWebClient::_aiErrorResponse(http::HttpError error) {
  auto self = shared_from_this();
  if (!error.response) co_return _errorResponse(error);
  const HttpAnswer served = *error.response;
  // The request being repaired: the failed one first, then copies with lower counts.
  http::RequestOptions failed = error.request ? *error.request : http::RequestOptions{};
  while (true) {
    if (!ai_box::isReloginCode(served.data)) co_return served;
    const int count = tryCountOf(failed);
    if (count <= 0 || failed.header("Authorization").value_or("").empty())
      co_return failureAnswer(error.message, error.request);
    // Header values (tokens, keys) never go to the log.
    KQLog::file("AI box: " + failed.path + " answered a log-in code, re-login " + std::to_string(4 - count), kAiBoxTag);
    const std::string authKey = aiLoginToken.value_or("");
    const std::string userId = aiLoginUid.value_or("");
    HttpAnswer login;
    if (failed.path.find(kLoginPath) != std::string::npos) {
      auto relogin = _requestAiLoginUnlocked(authKey, userId, count - 1);
      login = co_await std::move(relogin);
    } else {
      auto relogin = requestAiLogin(authKey, userId, count - 1);
      login = co_await std::move(relogin);
    }
    if (const auto token = accessTokenOf(login)) {
      _aiToken = *token;
      http::RequestOptions replay = failed;
      replay.headers = aiRequestOptions(count);
      auto client = std::make_shared<http::HttpClient>();
      auto pending37 = client->send(std::move(replay));
      http::HttpResult result = co_await std::move(pending37);
      if (result.ok()) co_return compatibleResponse(std::move(result.response()));
    }
    // No token, or the replay failed: the same answer again with one try fewer.
    failed.headers = aiRequestOptions(count - 1);
  }
}

}  // namespace cloud_api
