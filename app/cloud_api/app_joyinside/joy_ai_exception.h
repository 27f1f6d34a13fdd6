// What every failure of the AI-agent client is reported as. Failures are values here:
// an operation completes with its result or with a JoyAiException (JoyAiReply),
// nothing is thrown across the module.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "cloud_api/http/http_types.h"

namespace cloud_api::joy {

class JoyAiException {
 public:
  // The codes of the three kinds.
  static constexpr const char* kRequestFailed = "request_failed";
  static constexpr const char* kNetworkFailed = "network_failed";
  static constexpr const char* kTokenExpired = "token_expired";

  JoyAiException(std::string code, std::string message, std::optional<int> statusCode = std::nullopt,
                 std::optional<http::HttpError> cause = std::nullopt)
      : code(std::move(code)), cause(std::move(cause)), message_(std::move(message)), statusCode_(statusCode) {}

  static JoyAiException networkFailed(http::HttpError cause, std::string message);
  static JoyAiException tokenExpired(http::HttpError cause, std::string message);
  static JoyAiException requestFailed(std::string message, std::optional<int> statusCode = std::nullopt,
                                      std::optional<http::HttpError> cause = std::nullopt);
  // 401: "token_expired"; no answer: "network_failed"; any other status:
  // "request_failed". The message from the answer's "message", "msg" or "error" (or
  // a text body), else "Token expired" (401) or the error's own message.
  static JoyAiException fromHttpError(const http::HttpError& error);

  const std::string& message() const { return message_; }
  const std::optional<int>& statusCode() const { return statusCode_; }
  // "[JoyAI ERROR] JoyAiException(<code>, statusCode: <status|null>): <message>" and,
  // with a cause, ", cause: " and the cause's text form.
  std::string toString() const;

  std::string code;
  // The HTTP client's error this one was made from. Present exactly when the failure
  // came from the HTTP client (transport or status), not from reading an answer.
  std::optional<http::HttpError> cause;

 private:
  std::string message_;
  std::optional<int> statusCode_;
};

// The text form of an HTTP client error (no request body, no headers).
std::string httpErrorText(const http::HttpError& error);

// An operation's outcome: its value or the failure.
template <typename T>
class JoyAiReply {
 public:
  JoyAiReply(T value) : value_(std::move(value)) {}
  JoyAiReply(JoyAiException error) : error_(std::move(error)) {}
  JoyAiReply() : error_(JoyAiException(JoyAiException::kRequestFailed, "no result")) {}

  bool ok() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const JoyAiException& error() const { return *error_; }

 private:
  std::optional<T> value_;
  std::optional<JoyAiException> error_;
};

}  // namespace cloud_api::joy
