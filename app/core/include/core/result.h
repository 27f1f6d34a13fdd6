// Outcome of a device or cloud operation: a value, or a failure code with a message.
// Failures travel as values; exceptions never cross a module boundary.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace core {

template <typename T = void>
class Result {
 public:
  static Result success(T value) { return Result(std::move(value)); }
  static Result failure(int code, std::string message = {}) { return Result(code, std::move(message)); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // 0 on success.
  int code() const { return code_; }
  const std::string& message() const { return message_; }

  // Only on success.
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  T valueOr(T fallback) const { return ok() ? *value_ : std::move(fallback); }

 private:
  explicit Result(T value) : value_(std::move(value)) {}
  Result(int code, std::string message) : code_(code), message_(std::move(message)) {}

  std::optional<T> value_;
  int code_ = 0;
  std::string message_;
};

template <>
class Result<void> {
 public:
  static Result success() { return Result(0, {}, true); }
  static Result failure(int code, std::string message = {}) { return Result(code, std::move(message), false); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  int code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Result(int code, std::string message, bool ok) : code_(code), message_(std::move(message)), ok_(ok) {}

  int code_;
  std::string message_;
  bool ok_;
};

}  // namespace core
