// The one result type of operations that can fail (device, cloud and channel calls,
// stores): a value, or a failure code with a message. Failures travel as values;
// exceptions never cross a module boundary. The code is a short text naming the
// failure ("timeout", a channel's error code); it is empty on success. Records the
// outside defines (a device reply, an HTTP answer) stay their own data types.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace core {

// `Result<>` carries no value: success or a failure.
template <typename T = std::monostate>
struct [[nodiscard]] Result {
  std::optional<T> value;    // set exactly on success
  std::string errorCode;     // empty on success
  std::string errorMessage;  // for logs and the user, never a secret

  static Result success(T v = T{}) { return Result{std::move(v), {}, {}}; }
  static Result failure(std::string code, std::string message = {}) {
    return Result{std::nullopt, std::move(code), std::move(message)};
  }

  bool ok() const { return value.has_value(); }
  explicit operator bool() const { return ok(); }
  T valueOr(T fallback) const { return ok() ? *value : std::move(fallback); }
};

}  // namespace core
