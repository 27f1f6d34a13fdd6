// The line coder of the log files: Base64 grouping (RFC 4648, "=" padding) over an
// alphabet of our own, so that a log file does not read as plain text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The 64 characters, in coder order. One fixed table for every process and every
// file; scripts/decode-log carries the same table.
inline constexpr std::string_view kLogCoderAlphabet =
    "15RUBLhiTWZQ3scAm8nMGDez7YlfO2atNoPySjp_b9IEvV4q-HKFx0Cgduk6XrJw";

// The encoded text of the bytes; empty input gives the empty text.
std::string logEncode(std::string_view bytes);

// The bytes of an encoded text; none when the text is not a valid encoding
// (length not a multiple of four, a character outside the table, misplaced "=").
std::optional<std::string> logDecode(std::string_view encoded);
