/*
 * Turns bytes into text and back at six bits per character. Decoding looks characters up in a
 * table built at compile time from the encoding alphabet, so both directions agree on each value.
 * The decoder settles length and padding first, then gathers bits in an accumulator and emits a
 * byte whenever eight are ready.
 */
#include "page_share/page_share_base64.h"

#include <array>

namespace page_share {

namespace {

constexpr std::string_view kUrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The value of each character, -1 for characters of neither alphabet, -2 for "+" and
// "/" (standard alphabet only).
constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (std::size_t i = 0; i < kUrlAlphabet.size(); ++i) table[static_cast<uint8_t>(kUrlAlphabet[i])] = static_cast<int8_t>(i);
  // The separate marker lets one table serve both alphabets: decodeBase64 turns it into 62 or 63
  // when the caller allows that, and otherwise refuses it like any negative value.
  table[static_cast<uint8_t>('+')] = -2;
  table[static_cast<uint8_t>('/')] = -2;
  return table;
}

constexpr auto kDecodeTable = makeDecodeTable();

}  // namespace

std::string encodeBase64Url(const uint8_t* data, std::size_t size) {
  std::string text;
  text.reserve((size + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= size; at += 3) {
    const uint32_t group = (uint32_t{data[at]} << 16) | (uint32_t{data[at + 1]} << 8) | data[at + 2];
    text += kUrlAlphabet[(group >> 18) & 63];
    text += kUrlAlphabet[(group >> 12) & 63];
    text += kUrlAlphabet[(group >> 6) & 63];
    text += kUrlAlphabet[group & 63];
  }
  const std::size_t rest = size - at;
  if (rest > 0) {
    // One leftover byte gives two characters, two give three, and the unused low bits are zero.
    // The single byte 0xFF becomes "_w" (values 63 and 48).
    uint32_t group = uint32_t{data[at]} << 16;
    if (rest == 2) group |= uint32_t{data[at + 1]} << 8;
    text += kUrlAlphabet[(group >> 18) & 63];
    text += kUrlAlphabet[(group >> 12) & 63];
    if (rest == 2) text += kUrlAlphabet[(group >> 6) & 63];
  }
  return text;
}

std::string encodeBase64Url(const Bytes& bytes) { return encodeBase64Url(bytes.data(), bytes.size()); }

std::string encodeBase64Url(std::string_view bytes) {
  return encodeBase64Url(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::optional<Bytes> decodeBase64(std::string_view text, Base64Alphabet alphabet) {
  std::size_t length = text.size();
  std::size_t padding = 0;
  while (length > 0 && text[length - 1] == '=') {
    --length;
    ++padding;
  }
  const std::size_t rest = length % 4;
  if (rest == 1) return std::nullopt;
  // Padding may be absent, but if present it must fill the group exactly: "_w==" has rest 2 plus
  // padding 2 and passes, "_w=" adds up to 3 and fails.
  if (padding > 0 && (padding > 2 || rest == 0 || rest + padding != 4)) return std::nullopt;

  Bytes bytes;
  bytes.reserve(length * 3 / 4);
  uint32_t group = 0;
  int bits = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    int value = kDecodeTable[static_cast<uint8_t>(c)];
    if (value == -2 && alphabet == Base64Alphabet::urlSafeOrStandard) value = c == '+' ? 62 : 63;
    if (value < 0) return std::nullopt;
    // Old bits are never cleared; they shift out of the unsigned value, and the mask below picks
    // the newest whole byte.
    group = (group << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>((group >> bits) & 0xFF));
    }
  }
  return bytes;
}

}  // namespace page_share
