// Text rules shared by the page-share records: lengths in UTF-16 code units (the unit
// every length limit of page share counts), trimming of white space, the token pattern.
// Texts are UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace page_share {

// UTF-16 code units of a UTF-8 text: 2 for a code point above U+FFFF, 1 otherwise. A
// byte that is not valid UTF-8 counts as one unit (readers only see valid UTF-8).
std::size_t utf16Length(std::string_view text);

// `text` without leading and trailing white space: the Unicode White_Space characters
// (tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000) and U+FEFF.
std::string trimWhiteSpace(std::string_view text);

// The trimmed `text` when that is not empty and `text` as given has at most `maxLength`
// characters; none otherwise.
std::optional<std::string> trimmedNonBlankWithin(std::string_view text, std::size_t maxLength);

// "^[A-Za-z0-9_-]+$": one or more ASCII letters, digits, "_" or "-".
bool matchesTokenPattern(std::string_view text);

// The token pattern with a length of `minLength` to `maxLength` characters.
bool isTokenOfLength(std::string_view text, std::size_t minLength, std::size_t maxLength);

}  // namespace page_share
