// The token holder of one scope of the AI-agent service (access key id, vendor id and
// base URL): it reuses a held token while it has more than 30 minutes left, refreshes
// it before that, gets a new one when refreshing is not possible, and lets only one
// token operation run at a time (resolveCredentials and login share it). Services are
// shared by every facade of their scope for the life of the process. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cloud_api/app_joyinside/joy_ai_credentials.h"

namespace platform {
template <typename T>
class SharedReply;
}

namespace cloud_api::joy {

using CredentialsReply = JoyAiReply<JoyAiCredentials>;
using TokenOperation = std::function<QCoro::Task<CredentialsReply>()>;
using RefreshOperation = std::function<QCoro::Task<CredentialsReply>(JoyAiCredentials)>;

class JoyAiAuthService : public std::enable_shared_from_this<JoyAiAuthService> {
 public:
  // Trimmed access key id, "|", trimmed vendor id, "|", trimmed base URL without
  // trailing "/".
  static std::string scopeKey(const std::string& accessKeyId, const std::string& vendorId,
                              const std::string& baseUrl);
  // The service of `scopeKey`; a new one with an empty store and these operations
  // when there is none (an existing one keeps its own operations).
  static std::shared_ptr<JoyAiAuthService> shared(TokenOperation getToken, const std::string& scopeKey,
                                                  RefreshOperation refreshToken);
  // Forgets every shared service (tests).
  static void resetShared();

  JoyAiAuthService(TokenOperation getToken, RefreshOperation refreshToken);
  ~JoyAiAuthService();

  QCoro::Task<CredentialsReply> resolveCredentials(bool force = false);
  // Always a new token request.
  QCoro::Task<CredentialsReply> login();
  QCoro::Task<void> writeCredentials(JoyAiCredentials credentials);
  QCoro::Task<void> clear();
  const MemoryTokenStore& tokenStore() const { return _tokenStore; }

 private:
  bool _isCurrentTokenGoodEnough(const std::optional<JoyAiCredentials>& credentials) const;
  QCoro::Task<CredentialsReply> _runAuthOperation(std::function<QCoro::Task<CredentialsReply>()> operation);
  QCoro::Task<CredentialsReply> resolveNow(bool force);
  QCoro::Task<CredentialsReply> newToken();

  MemoryTokenStore _tokenStore;
  TokenOperation _getToken;
  RefreshOperation _refreshToken;
  std::shared_ptr<platform::SharedReply<CredentialsReply>> _authInFlight;
};

}  // namespace cloud_api::joy
