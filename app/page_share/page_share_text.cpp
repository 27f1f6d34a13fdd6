#include "page_share/page_share_text.h"

#include <array>
#include <cstdint>

namespace page_share {

namespace {

// The code point of the UTF-8 sequence at `at` and its length; length 1 and an invalid
// code point for a byte that starts no valid sequence.
struct DecodedUtf8 {
  char32_t codePoint;
  std::size_t length;
};

constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

DecodedUtf8 decodeUtf8At(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return {kInvalidCodePoint, 1};
  }
  if (at + length > text.size()) return {kInvalidCodePoint, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const uint8_t next = byte(at + i);
    if ((next & 0xC0) != 0x80) return {kInvalidCodePoint, 1};
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {kInvalidCodePoint, 1};
  return {value, length};
}

bool isTrimmedWhiteSpace(char32_t c) {
  static constexpr std::array<char32_t, 10> kSingles{0x20,   0x85,   0xA0,   0x1680, 0x2028,
                                                     0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
  if (c >= 0x09 && c <= 0x0D) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  for (char32_t single : kSingles) {
    if (c == single) return true;
  }
  return false;
}

}  // namespace

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const DecodedUtf8 decoded = decodeUtf8At(text, at);
    units += (decoded.codePoint != kInvalidCodePoint && decoded.codePoint > 0xFFFF) ? 2 : 1;
    at += decoded.length;
  }
  return units;
}

std::string trimWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const DecodedUtf8 decoded = decodeUtf8At(text, begin);
    if (!isTrimmedWhiteSpace(decoded.codePoint)) break;
    begin += decoded.length;
  }
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    const DecodedUtf8 decoded = decodeUtf8At(text, at);
    at += decoded.length;
    if (!isTrimmedWhiteSpace(decoded.codePoint)) end = at;
  }
  return std::string(text.substr(begin, end - begin));
}

std::optional<std::string> trimmedNonBlankWithin(std::string_view text, std::size_t maxLength) {
  std::string trimmed = trimWhiteSpace(text);
  if (trimmed.empty() || utf16Length(text) > maxLength) return std::nullopt;
  return trimmed;
}

bool matchesTokenPattern(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool isTokenOfLength(std::string_view text, std::size_t minLength, std::size_t maxLength) {
  return text.size() >= minLength && text.size() <= maxLength && matchesTokenPattern(text);
}

}  // namespace page_share
