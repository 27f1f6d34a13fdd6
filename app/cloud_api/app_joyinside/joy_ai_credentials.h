// One token grant of the AI-agent service, the in-memory store that holds it, and the
// reading of a token answer. Times are milliseconds since 1970 (UTC); "now" is given
// by the caller (core::Clock in the app).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cloud_api/app_joyinside/joy_ai_exception.h"
#include "cloud_api/app_joyinside/joy_ai_reading.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace cloud_api::joy {

struct JoyAiCredentials {
  // A token is renewed from this long before its expiry on.
  static constexpr int64_t kRefreshMarginMs = 1800 * 1000;

  std::string accessToken;  // never empty
  std::optional<std::string> refreshToken;
  std::optional<int64_t> accessTokenExpiresAt;
  std::optional<int64_t> refreshTokenExpiresAt;

  bool isAccessTokenExpired(int64_t nowMs) const { return accessTokenExpiresAt && *accessTokenExpiresAt <= nowMs; }
  bool shouldRefreshAccessToken(int64_t nowMs) const {
    return accessTokenExpiresAt && *accessTokenExpiresAt <= nowMs + kRefreshMarginMs;
  }
  bool isRefreshTokenExpired(int64_t nowMs) const { return refreshTokenExpiresAt && *refreshTokenExpiresAt <= nowMs; }
  bool hasRefreshToken() const { return refreshToken && !trimmed(*refreshToken).empty(); }
};

// A token answer read as credentials ("code" 0 as a number or text; the grant under
// "data" or at the top level; "expireIn"/"refreshExpireIn" seconds from `nowMs`).
// Failures are "request_failed" with `httpStatus` and the messages "Auth response is
// empty", the answer's "msg"/"message" or "Request failed", and "Auth response
// missing accessToken".
JoyAiReply<JoyAiCredentials> parseCredentials(const Json& body, std::optional<int> httpStatus, int64_t nowMs);

// Holds at most one grant, in memory only; every operation completes at once.
class MemoryTokenStore {
 public:
  QCoro::Task<void> writeCredentials(JoyAiCredentials credentials);
  QCoro::Task<std::optional<JoyAiCredentials>> readCredentials() const;
  QCoro::Task<void> clear();
  // The same without awaiting.
  const std::optional<JoyAiCredentials>& held() const { return credentials_; }

 private:
  std::optional<JoyAiCredentials> credentials_;
};

}  // namespace cloud_api::joy
