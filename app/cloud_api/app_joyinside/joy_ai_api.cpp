#include "cloud_api/app_joyinside/joy_ai_api.h"

#include <QCoroTask>

#include "cloud_api/app_joyinside/joy_ai_logger.h"
#include "cloud_api/http/http_client.h"
#include "core/clock.h"

namespace cloud_api::joy {

namespace {

constexpr const char* kRequired = " is required";
constexpr const char* kIdentityRequired = "botId or vendorId is required";
constexpr const char* kVendorRequired = "vendorId is required for timbre requests";

}  // namespace

JoyAiApi::JoyAiApi(std::shared_ptr<JoyAiApiClient> client, std::string appId, JoyAiConfig config,
                   CredentialsWriter writeCredentials)
    : client_(std::move(client)),
      appId_(trimmed(appId)),
      config_(std::move(config)),
      writeCredentials_(std::move(writeCredentials)),
      signer_(config_.accessKeyId, config_.accessKeySecret) {
  authClient_ = std::make_shared<http::HttpClient>(config_.clientSettings(config_.authBaseUrl));
}

JoyAiApi::~JoyAiApi() = default;

JoyAiException JoyAiApi::checkFailed(const std::string& message, const std::string& context) const {
  return JoyAiLogger::throwException(JoyAiException::requestFailed(message), context, config_.debug);
}

std::optional<JoyAiException> JoyAiApi::requireVendor(const std::string& message, const std::string& context) const {
  if (!trimmed(config_.vendorId).empty()) return std::nullopt;
  return checkFailed(message, context);
}

Json JoyAiApi::_signedBaseParams() const {
  const std::string timestamp = std::to_string(core::Clock::instance().nowMsSinceEpoch());
  return signer_.buildSignedParams(JoyAiSigner::generateNonce(), timestamp);
}

// ---- token requests ----

QCoro::Task<CredentialsReply> JoyAiApi::tokenRequest(std::string path, Json body) {
  http::RequestOptions request;
  request.method = "POST";
  request.path = std::move(path);
  request.data = std::move(body);
  auto client = authClient_;
  auto pending1 = client->send(std::move(request));
  http::HttpResult result = co_await std::move(pending1);
  // An HTTP failure goes to the caller as it is (made a value with the error as cause).
  if (!result.ok()) co_return JoyAiException::fromHttpError(result.error());
  const http::HttpResponse& response = result.response();
  CredentialsReply credentials =
      parseCredentials(response.data, response.statusCode, core::Clock::instance().nowMsSinceEpoch());
  if (!credentials.ok()) {
    JoyAiLogger::error(credentials.error(), config_.debug, std::nullopt, std::string("_parseCredentials"));
    co_return credentials;
  }
  auto writing = writeCredentials_(credentials.value());
  co_await std::move(writing);
  co_return credentials;
}

QCoro::Task<CredentialsReply> JoyAiApi::getToken() {
  if (auto refused = requireVendor(kIdentityRequired, "_identityPayload")) co_return *refused;
  Json body = _signedBaseParams();
  body["vendorId"] = trimmed(config_.vendorId);
  auto pending2 = tokenRequest("/auth/getToken", std::move(body));
  co_return co_await std::move(pending2);
}

QCoro::Task<CredentialsReply> JoyAiApi::refreshToken(JoyAiCredentials credentials) {
  if (!credentials.hasRefreshToken()) co_return co_await getToken();
  Json body = {{"accessKeyId", config_.accessKeyId},
               {"refreshToken", *credentials.refreshToken},
               {"vendorId", trimmed(config_.vendorId)}};
  auto pending3 = tokenRequest("/auth/refreshToken", std::move(body));
  co_return co_await std::move(pending3);
}

// ---- business operations ----

QCoro::Task<JoyAiResultReply<>> JoyAiApi::_requestBusinessResult(std::string path, Json body) {
  auto sending = client_->request(std::move(path), std::move(body));
  JoyAiReply<http::HttpResponse> response = co_await std::move(sending);
  if (!response.ok()) co_return response.error();
  co_return resultFromResponse(response.value().data);
}

QCoro::Task<JoyAiResultReply<std::vector<JoyAiAgentRole>>> JoyAiApi::queryAgentRoles(
    std::optional<std::string> appId) {
  using Reply = JoyAiResultReply<std::vector<JoyAiAgentRole>>;
  if (auto refused = requireVendor(kIdentityRequired, "_queryIdentityPayload")) co_return Reply(*refused);
  const std::string wanted = trimmed(appId.value_or(""));
  Json body = {{"appId", wanted.empty() ? appId_ : wanted},
               {"roleType", "SYSTEM"},
               {"requestId", JoyAiSigner::generateNonce()},
               {"vendorId", trimmed(config_.vendorId)}};
  auto pending4 = _requestBusinessResult("/agent/roles/query", std::move(body));
  JoyAiResultReply<> answer = co_await std::move(pending4);
  if (!answer.ok()) co_return Reply(answer.error());
  const JoyAiResult<Json>& result = answer.value();
  co_return Reply(result.withData(rolesOf(result.data)));
}

QCoro::Task<JoyAiResultReply<std::optional<JoyAiBotBindRole>>> JoyAiApi::queryBotBindRole(std::string botId) {
  using Reply = JoyAiResultReply<std::optional<JoyAiBotBindRole>>;
  if (auto refused = requireVendor(kVendorRequired, "_resolveVendorId")) co_return Reply(*refused);
  const std::string bot = trimmed(botId);
  if (bot.empty()) co_return Reply(checkFailed("botId is required for bot role binding", "_resolveBotId"));
  Json body = {{"vendorId", trimmed(config_.vendorId)}, {"botId", bot}, {"requestId", JoyAiSigner::generateNonce()}};
  auto pending5 = _requestBusinessResult("/soulmate/role/botBindRole/get", std::move(body));
  JoyAiResultReply<> answer = co_await std::move(pending5);
  if (!answer.ok()) co_return Reply(answer.error());
  const JoyAiResult<Json>& result = answer.value();
  co_return Reply(result.withData(boundRoleOf(result)));
}

QCoro::Task<JoyAiResultReply<>> JoyAiApi::bindBotRole(std::string botId, std::string roleId) {
  if (auto refused = requireVendor(kVendorRequired, "_resolveVendorId")) co_return *refused;
  const std::string bot = trimmed(botId);
  if (bot.empty()) co_return checkFailed("botId is required for bot role binding", "_resolveBotId");
  const std::string role = trimmed(roleId);
  if (role.empty()) co_return checkFailed("roleId is required for bot role binding", "bindBotRole");
  Json body = {{"vendorId", trimmed(config_.vendorId)},
               {"roleId", role},
               {"roleType", "SYSTEM"},
               {"botId", bot},
               {"requestId", JoyAiSigner::generateNonce()}};
  auto pending6 = _requestBusinessResult("/soulmate/role/botBindRole/save", std::move(body));
  co_return co_await std::move(pending6);
}

QCoro::Task<JoyAiResultReply<>> JoyAiApi::registerDevice(std::string deviceId, std::string name) {
  if (auto refused = requireVendor(kVendorRequired, "_resolveVendorId")) co_return *refused;
  const std::pair<const char*, std::string> required[] = {
      {"deviceId", trimmed(deviceId)}, {"type", "APP_ROBOT"}, {"name", trimmed(name)}};
  for (const auto& [label, value] : required)
    if (value.empty()) co_return checkFailed(std::string(label) + kRequired, "_requiredTrimmed");
  Json body = {{"vendorId", trimmed(config_.vendorId)},
               {"productId", appId_},
               {"deviceId", required[0].second},
               {"type", required[1].second},
               {"name", required[2].second}};
  auto pending7 = _requestBusinessResult("/device/register", std::move(body));
  co_return co_await std::move(pending7);
}

QCoro::Task<JoyAiResultReply<>> JoyAiApi::queryBotBindUid(std::string botId) {
  const std::string bot = trimmed(botId);
  if (bot.empty()) co_return checkFailed("botId is required for bot role binding", "_resolveBotId");
  Json body = {{"botId", bot}, {"requestId", JoyAiSigner::generateNonce()}};
  auto pending8 = _requestBusinessResult("/device/queryBotBind", std::move(body));
  co_return co_await std::move(pending8);
}

QCoro::Task<JoyAiResultReply<>> JoyAiApi::unbindUser(std::string botId, std::string userId) {
  const std::string bot = trimmed(botId);
  if (bot.empty()) co_return checkFailed("botId is required for bot role binding", "_resolveBotId");
  const std::string uid = trimmed(userId);
  if (uid.empty()) co_return checkFailed(std::string("uid") + kRequired, "_requiredTrimmed");
  Json body = {{"botId", bot}, {"uid", uid}, {"requestId", JoyAiSigner::generateNonce()}};
  auto pending9 = _requestBusinessResult("/device/unbindUser", std::move(body));
  co_return co_await std::move(pending9);
}

QCoro::Task<JoyAiResultReply<>> JoyAiApi::bindUser(std::string botId, std::string userId,
                                                   std::optional<std::string> boundUserId) {
  const std::string bot = trimmed(botId);
  if (bot.empty()) co_return checkFailed("botId is required for bot role binding", "_resolveBotId");
  const std::string uid = trimmed(userId);
  if (uid.empty()) co_return checkFailed(std::string("uid") + kRequired, "_requiredTrimmed");
  std::string previous;
  if (!boundUserId) {
    auto pending10 = queryBotBindUid(bot);
    JoyAiResultReply<> bound = co_await std::move(pending10);
    if (!bound.ok() || !bound.value().isSuccess()) co_return bound;
    previous = trimmed(readText(bound.value().data).value_or(""));
  } else {
    previous = *boundUserId;
  }
  if (boundUserId || !previous.empty()) {
    auto pending11 = unbindUser(bot, previous);
    JoyAiResultReply<> unbound = co_await std::move(pending11);
    if (!unbound.ok() || !unbound.value().isSuccess()) co_return unbound;
  }
  Json body = {{"botId", bot}, {"uid", uid}, {"requestId", JoyAiSigner::generateNonce()}};
  auto pending12 = _requestBusinessResult("/device/bindUser", std::move(body));
  co_return co_await std::move(pending12);
}

}  // namespace cloud_api::joy
