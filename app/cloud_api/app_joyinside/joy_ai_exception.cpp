#include "cloud_api/app_joyinside/joy_ai_exception.h"

#include "cloud_api/app_joyinside/joy_ai_reading.h"

namespace cloud_api::joy {

namespace {

const char* typeName(http::HttpError::Type type) {
  switch (type) {
    case http::HttpError::Type::Cancel: return "cancel";
    case http::HttpError::Type::ConnectionTimeout: return "connectionTimeout";
    case http::HttpError::Type::SendTimeout: return "sendTimeout";
    case http::HttpError::Type::ReceiveTimeout: return "receiveTimeout";
    case http::HttpError::Type::BadResponse: return "badResponse";
    case http::HttpError::Type::ConnectionError: return "connectionError";
    case http::HttpError::Type::Refused: return "refused";
  }
  return "unknown";
}

// A non-blank text, used untrimmed.
std::optional<std::string> nonBlankText(const Json& value) {
  if (!value.is_string() || trimmed(value.get_ref<const std::string&>()).empty()) return std::nullopt;
  return value.get<std::string>();
}

std::optional<std::string> extractedMessage(const Json& body) {
  if (body.is_object()) {
    for (const char* key : {"message", "msg", "error"})
      if (const Json* value = memberOf(body, key)) {
        if (auto text = nonBlankText(*value)) return text;
      }
    return std::nullopt;
  }
  return nonBlankText(body);
}

}  // namespace

JoyAiException JoyAiException::networkFailed(http::HttpError cause, std::string message) {
  return JoyAiException(kNetworkFailed, std::move(message), std::nullopt, std::move(cause));
}

JoyAiException JoyAiException::tokenExpired(http::HttpError cause, std::string message) {
  return JoyAiException(kTokenExpired, std::move(message), 401, std::move(cause));
}

JoyAiException JoyAiException::requestFailed(std::string message, std::optional<int> statusCode,
                                             std::optional<http::HttpError> cause) {
  return JoyAiException(kRequestFailed, std::move(message), statusCode, std::move(cause));
}

JoyAiException JoyAiException::fromHttpError(const http::HttpError& error) {
  std::optional<int> status;
  std::optional<std::string> message;
  if (error.response) {
    status = error.response->statusCode;
    message = extractedMessage(error.response->data);
  }
  if (status == 401) return tokenExpired(error, message.value_or("Token expired"));
  if (!status) return networkFailed(error, message.value_or(error.message));
  return requestFailed(message.value_or(error.message), status, error);
}

std::string JoyAiException::toString() const {
  std::string text = "[JoyAI ERROR] JoyAiException(" + code + ", statusCode: " +
                     (statusCode_ ? std::to_string(*statusCode_) : std::string("null")) + "): " + message_;
  if (cause) text += ", cause: " + httpErrorText(*cause);
  return text;
}

std::string httpErrorText(const http::HttpError& error) {
  std::string text = std::string("HttpError [") + typeName(error.type) + "]: " + error.message;
  if (error.response) text += " (status " + std::to_string(error.response->statusCode) + ")";
  return text;
}

}  // namespace cloud_api::joy
