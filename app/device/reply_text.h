// Decoding of device reply bytes into UTF-8 text: strict UTF-8 with malformed
// sequences replaced, GBK through iconv, and byte-per-character as the last resort.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace device {

// The bytes as UTF-8, every malformed sequence (overlong, surrogate, beyond
// U+10FFFF, cut short) replaced by U+FFFD.
std::string decodeUtf8Lenient(std::span<const uint8_t> bytes);

// The bytes read as GBK, malformed sequences replaced by U+FFFD; none when the
// converter is not available.
std::optional<std::string> decodeGbk(std::span<const uint8_t> bytes);

// Appends one code point (at most U+10FFFF, no surrogate) as UTF-8.
void appendUtf8CodePoint(std::string& out, uint32_t codePoint);

// Each byte taken as one character code (U+0000 to U+00FF).
std::string decodeLatin1(std::span<const uint8_t> bytes);

}  // namespace device
