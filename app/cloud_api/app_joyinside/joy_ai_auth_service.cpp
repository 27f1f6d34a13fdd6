#include "cloud_api/app_joyinside/joy_ai_auth_service.h"

#include <QCoroTask>
#include <map>

#include "core/clock.h"
#include "platform/shared_reply.h"

namespace cloud_api::joy {

namespace {

std::map<std::string, std::shared_ptr<JoyAiAuthService>>& sharedSessions() {
  static std::map<std::string, std::shared_ptr<JoyAiAuthService>> sessions;
  return sessions;
}

int64_t nowMs() { return core::Clock::instance().nowMsSinceEpoch(); }

}  // namespace

std::string JoyAiAuthService::scopeKey(const std::string& accessKeyId, const std::string& vendorId,
                                       const std::string& baseUrl) {
  std::string url = trimmed(baseUrl);
  while (!url.empty() && url.back() == '/') url.pop_back();
  return trimmed(accessKeyId) + "|" + trimmed(vendorId) + "|" + url;
}

std::shared_ptr<JoyAiAuthService> JoyAiAuthService::shared(TokenOperation getToken, const std::string& scopeKey,
                                                           RefreshOperation refreshToken) {
  auto& service = sharedSessions()[scopeKey];
  if (!service) service = std::make_shared<JoyAiAuthService>(std::move(getToken), std::move(refreshToken));
  return service;
}

void JoyAiAuthService::resetShared() { sharedSessions().clear(); }

JoyAiAuthService::JoyAiAuthService(TokenOperation getToken, RefreshOperation refreshToken)
    : _getToken(std::move(getToken)), _refreshToken(std::move(refreshToken)) {}

JoyAiAuthService::~JoyAiAuthService() = default;

bool JoyAiAuthService::_isCurrentTokenGoodEnough(const std::optional<JoyAiCredentials>& credentials) const {
  const int64_t now = nowMs();
  return credentials && !credentials->isAccessTokenExpired(now) && !credentials->shouldRefreshAccessToken(now);
}

QCoro::Task<CredentialsReply> JoyAiAuthService::resolveCredentials(bool force) {
  auto self = shared_from_this();
  if (!force && _isCurrentTokenGoodEnough(_tokenStore.held())) {
    JoyAiCredentials held = *_tokenStore.held();
    co_return held;
  }
  auto operation = [this, force]() { return resolveNow(force); };
  auto pending25 = _runAuthOperation(std::move(operation));
  co_return co_await std::move(pending25);
}

QCoro::Task<CredentialsReply> JoyAiAuthService::resolveNow(bool force) {
  auto self = shared_from_this();
  const std::optional<JoyAiCredentials> held = co_await _tokenStore.readCredentials();
  if (!force && _isCurrentTokenGoodEnough(held)) co_return *held;
  const int64_t now = nowMs();
  if (held && held->hasRefreshToken() && !held->isRefreshTokenExpired(now) &&
      (force || held->shouldRefreshAccessToken(now))) {
    auto refresh = _refreshToken(*held);
    CredentialsReply refreshed = co_await std::move(refresh);
    if (refreshed.ok()) {
      auto writing = _tokenStore.writeCredentials(refreshed.value());
      co_await std::move(writing);
      co_return refreshed;
    }
    // A failed refresh is dropped: a new token is asked for at once.
  }
  co_return co_await newToken();
}

QCoro::Task<CredentialsReply> JoyAiAuthService::newToken() {
  auto self = shared_from_this();
  auto request = _getToken();
  CredentialsReply fresh = co_await std::move(request);
  if (fresh.ok()) {
    auto writing = _tokenStore.writeCredentials(fresh.value());
    co_await std::move(writing);
  }
  co_return fresh;
}

QCoro::Task<CredentialsReply> JoyAiAuthService::login() {
  auto self = shared_from_this();
  auto operation = [this]() { return newToken(); };
  auto pending28 = _runAuthOperation(std::move(operation));
  co_return co_await std::move(pending28);
}

QCoro::Task<CredentialsReply> JoyAiAuthService::_runAuthOperation(
    std::function<QCoro::Task<CredentialsReply>()> operation) {
  auto self = shared_from_this();
  if (auto pending = _authInFlight) co_return co_await platform::SharedReply<CredentialsReply>::wait(pending);
  auto reply = std::make_shared<platform::SharedReply<CredentialsReply>>();
  _authInFlight = reply;
  auto running = operation();
  CredentialsReply result = co_await std::move(running);
  if (_authInFlight == reply) _authInFlight.reset();
  reply->set(result);
  co_return result;
}

QCoro::Task<void> JoyAiAuthService::writeCredentials(JoyAiCredentials credentials) {
  co_await _tokenStore.writeCredentials(std::move(credentials));
}

QCoro::Task<void> JoyAiAuthService::clear() { co_await _tokenStore.clear(); }

}  // namespace cloud_api::joy
