/*
 * Builds the error values of page share and turns them into a result code or a readable line. Each
 * factory fixes the kind and fills just the fields that kind uses, and both switches then choose
 * by kind alone.
 */
#include "page_share/page_share_error.h"

namespace page_share {

std::string_view pageShareErrorCode(PageShareErrorKind kind) {
  switch (kind) {
    case PageShareErrorKind::argument:
      return "argumentError";
    case PageShareErrorKind::state:
      return "stateError";
    case PageShareErrorKind::format:
      return "formatError";
    case PageShareErrorKind::pageAlreadyShared:
      return "pageAlreadyShared";
  }
  // The switch names each kind and has no default, so compilers can warn when a new one is added;
  // this line answers values outside the enumeration.
  return "formatError";
}

PageShareError PageShareError::argument(std::string message, std::optional<std::string> name,
                                        std::optional<std::string> value) {
  return PageShareError{PageShareErrorKind::argument, std::move(message), std::move(name), std::move(value)};
}

PageShareError PageShareError::state(std::string message) {
  return PageShareError{PageShareErrorKind::state, std::move(message), std::nullopt, std::nullopt};
}

PageShareError PageShareError::format(std::string message) {
  return PageShareError{PageShareErrorKind::format, std::move(message), std::nullopt, std::nullopt};
}

PageShareError PageShareError::pageAlreadyShared() {
  return PageShareError{PageShareErrorKind::pageAlreadyShared, std::string(kPageAlreadySharedMessage), std::nullopt,
                        std::nullopt};
}

std::string PageShareError::describe() const {
  switch (kind) {
    case PageShareErrorKind::argument: {
      // Name and value are added only when present, so a bare error reads "invalid argument: " and
      // the message, without empty parentheses.
      std::string text = "invalid argument";
      if (argumentName) text += " (" + *argumentName + ")";
      text += ": " + message;
      if (value) text += ": " + *value;
      return text;
    }
    case PageShareErrorKind::state:
      return "bad state: " + message;
    case PageShareErrorKind::format:
      return "format error: " + message;
    case PageShareErrorKind::pageAlreadyShared:
      // This fixed message stands alone, without a prefix for its kind.
      return message;
  }
  return message;
}

}  // namespace page_share
