// The one error value of page share: an argument, state or format error with its fixed
// English message (plus the argument's name and the offending value for argument
// errors), or the page-already-shared refusal. It travels in PageShareResult, which is
// the project's core::Result whose code names the kind and whose message is the
// message; code that reads only core::Result sees kind and message and nothing more.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/result.h"

namespace page_share {

enum class PageShareErrorKind { argument, state, format, pageAlreadyShared };

// The result code of each kind ("pageAlreadyShared" is also the wire code of the refusal).
std::string_view pageShareErrorCode(PageShareErrorKind kind);

struct PageShareError {
  PageShareErrorKind kind = PageShareErrorKind::format;
  std::string message;
  std::optional<std::string> argumentName;  // argument errors that name their argument
  std::optional<std::string> value;         // the offending value, as text

  static PageShareError argument(std::string message, std::optional<std::string> name = std::nullopt,
                                 std::optional<std::string> value = std::nullopt);
  static PageShareError state(std::string message);
  static PageShareError format(std::string message);
  // A share is asked for a page that already has one preparing, active or stopping.
  static PageShareError pageAlreadyShared();

  // For log lines: "invalid argument (layoutType): unsupported page share layout: 12".
  std::string describe() const;
};

inline constexpr std::string_view kPageAlreadySharedMessage = "page share source page is already active";

template <typename T = std::monostate>
struct [[nodiscard]] PageShareResult : core::Result<T> {
  std::optional<PageShareError> error;  // set exactly on failure

  static PageShareResult success(T v = T{}) { return PageShareResult{{std::move(v), {}, {}}, std::nullopt}; }
  static PageShareResult failure(PageShareError e) {
    std::string code(pageShareErrorCode(e.kind));
    std::string message = e.message;
    return PageShareResult{{std::nullopt, std::move(code), std::move(message)}, std::move(e)};
  }
  // The same failure for a result of another value type.
  template <typename U>
  static PageShareResult failureOf(const PageShareResult<U>& other) {
    return failure(*other.error);
  }
};

// A result without a value: success, or the first failure.
using PageShareCheck = PageShareResult<>;

}  // namespace page_share
