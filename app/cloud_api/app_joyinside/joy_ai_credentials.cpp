#include "cloud_api/app_joyinside/joy_ai_credentials.h"

namespace cloud_api::joy {

JoyAiReply<JoyAiCredentials> parseCredentials(const Json& body, std::optional<int> httpStatus, int64_t nowMs) {
  const auto fail = [&](std::string message) {
    return JoyAiReply<JoyAiCredentials>(JoyAiException::requestFailed(std::move(message), httpStatus));
  };
  if (body.is_null() || (body.is_string() && body.get_ref<const std::string&>().empty()))
    return fail("Auth response is empty");
  const Json* codeValue = memberOf(body, "code");
  const int64_t code = codeValue ? readInteger(*codeValue).value_or(-1) : -1;
  if (code != 0) return fail(textOf(body, {"msg", "message"}).value_or("Request failed"));
  const Json* data = memberOf(body, "data");
  const Json& payload = data && data->is_object() ? *data : body;
  JoyAiCredentials credentials;
  const auto token = textOf(payload, {"accessToken"});
  if (!token || token->empty()) return fail("Auth response missing accessToken");
  credentials.accessToken = *token;
  credentials.refreshToken = textOf(payload, {"refreshToken"});
  // Seconds far beyond any real grant are taken as "no expiry known" rather than
  // overflowing the time.
  const auto expiry = [nowMs](std::optional<int64_t> seconds) -> std::optional<int64_t> {
    constexpr int64_t kMaxSeconds = int64_t{1} << 40;
    if (!seconds || *seconds > kMaxSeconds || *seconds < -kMaxSeconds) return std::nullopt;
    return nowMs + *seconds * 1000;
  };
  credentials.accessTokenExpiresAt = expiry(integerOf(payload, "expireIn"));
  credentials.refreshTokenExpiresAt = expiry(integerOf(payload, "refreshExpireIn"));
  return credentials;
}

}  // namespace cloud_api::joy
