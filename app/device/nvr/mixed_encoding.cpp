#include "device/nvr/mixed_encoding.h"

#include "device/reply_text.h"

namespace device {
namespace {

void appendSingleByte(std::string& out, uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) out.push_back('?');
  else appendUtf8CodePoint(out, byte);
}

// The length of the UTF-8 sequence a lead byte from 0xC2 to 0xF4 starts.
size_t mixedSequenceLength(uint8_t lead) {
  if (lead <= 0xDF) return 2;
  if (lead <= 0xEF) return 3;
  return 4;
}

// Whether the bytes are one well-formed UTF-8 sequence (no overlong form, no
// surrogate, nothing above U+10FFFF).
bool isStrictSequence(std::span<const uint8_t> seq) {
  const uint8_t lead = seq[0];
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (seq[1] < low || seq[1] > high) return false;
  for (size_t i = 2; i < seq.size(); ++i)
    if (seq[i] < 0x80 || seq[i] > 0xBF) return false;
  return true;
}

uint32_t codePointOf(std::span<const uint8_t> seq) {
  static constexpr uint8_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  uint32_t code = seq[0] & kLeadMask[seq.size()];
  for (size_t i = 1; i < seq.size(); ++i) code = (code << 6) | (seq[i] & 0x3F);
  return code;
}

}  // namespace

std::string decodeMixedEncoding(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t byte = bytes[i];
    if (byte <= 0x7F) {
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    if (byte < 0xC2 || byte > 0xF4) {
      appendSingleByte(out, byte);
      ++i;
      continue;
    }
    const size_t length = mixedSequenceLength(byte);
    if (i + length > bytes.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    const auto seq = bytes.subspan(i, length);
    if (isStrictSequence(seq)) {
      appendUtf8CodePoint(out, codePointOf(seq));
      i += length;
    } else {
      appendSingleByte(out, byte);
      ++i;
    }
  }
  return out;
}

}  // namespace device
