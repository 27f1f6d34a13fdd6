// The result of a platform call: a value, or the error that took its place.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

template <typename T>
struct Outcome {
  std::optional<T> value;
  std::string errorCode;  // empty on success
  std::string errorMessage;

  bool ok() const { return value.has_value(); }

  static Outcome success(T v) { return Outcome{std::move(v), {}, {}}; }
  static Outcome failure(std::string code, std::string message) {
    return Outcome{std::nullopt, std::move(code), std::move(message)};
  }
};

}  // namespace platform
