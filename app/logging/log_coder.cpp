#include "logging/log_coder.h"

#include <array>
#include <cstdint>

namespace {

constexpr int kInvalid = -1;

constexpr std::array<int, 256> makeReverseTable() {
  std::array<int, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (size_t i = 0; i < kLogCoderAlphabet.size(); ++i)
    table[static_cast<unsigned char>(kLogCoderAlphabet[i])] = static_cast<int>(i);
  return table;
}

constexpr std::array<int, 256> kReverse = makeReverseTable();

static_assert(kLogCoderAlphabet.size() == 64);

}  // namespace

std::string logEncode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += kLogCoderAlphabet[(group >> 18) & 63];
    out += kLogCoderAlphabet[(group >> 12) & 63];
    out += kLogCoderAlphabet[(group >> 6) & 63];
    out += kLogCoderAlphabet[group & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    const uint32_t group = (at(i) << 16) | (rest == 2 ? at(i + 1) << 8 : 0);
    out += kLogCoderAlphabet[(group >> 18) & 63];
    out += kLogCoderAlphabet[(group >> 12) & 63];
    out += rest == 2 ? kLogCoderAlphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> logDecode(std::string_view encoded) {
  if (encoded.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(encoded.size() / 4 * 3);
  for (size_t i = 0; i < encoded.size(); i += 4) {
    const bool last = i + 4 == encoded.size();
    int padding = 0;
    if (last && encoded[i + 3] == '=') padding = encoded[i + 2] == '=' ? 2 : 1;
    uint32_t group = 0;
    for (int k = 0; k < 4 - padding; ++k) {
      const int value = kReverse[static_cast<unsigned char>(encoded[i + static_cast<size_t>(k)])];
      if (value == kInvalid) return std::nullopt;
      group |= static_cast<uint32_t>(value) << (18 - 6 * k);
    }
    out += static_cast<char>((group >> 16) & 0xFF);
    if (padding < 2) out += static_cast<char>((group >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(group & 0xFF);
  }
  return out;
}
