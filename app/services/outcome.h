// The result of a desktop service's operation whose failure is a record of its own (a
// file-system error with its path and OS error, a storage failure with its reason):
// a value, or that record. Like core::Result, failures travel as values; the record
// keeps what callers turn into their own messages.
#pragma once

#include <optional>
#include <utility>
#include <variant>

namespace services {

template <typename T, typename Error>
struct [[nodiscard]] Outcome {
  std::optional<T> value;     // set exactly on success
  std::optional<Error> error;  // set exactly on failure

  static Outcome success(T v = T{}) { return Outcome{std::move(v), std::nullopt}; }
  static Outcome failure(Error e) { return Outcome{std::nullopt, std::move(e)}; }

  bool ok() const { return value.has_value(); }
  explicit operator bool() const { return ok(); }
};

template <typename Error>
using Done = Outcome<std::monostate, Error>;

}  // namespace services
