#include "device/utf8_check.h"

namespace device {
namespace {

// Sequence length started by a lead byte; 0 when the byte cannot start one.
int sequenceLength(uint8_t lead) {
  if (lead <= 127) return 1;
  if (lead <= 191) return 0;
  if (lead <= 223) return 2;
  if (lead <= 239) return 3;
  if (lead <= 247) return 4;
  if (lead == 252 || lead == 253) return 6;
  return 5;  // 248-251, 254, 255
}

}  // namespace

const UTF8Check& UTF8Check::instance() {
  static const UTF8Check check;
  return check;
}

bool UTF8Check::isUtf8Format(std::span<const uint8_t> bytes) const {
  if (bytes.empty()) return false;
  int expected = 0;
  for (uint8_t byte : bytes) {
    if (expected == 0) {
      expected = sequenceLength(byte);
      if (expected == 0) return false;
    } else if ((byte & 0xC0) != 0x80) {
      return false;
    }
    --expected;
  }
  return expected == 0;
}

}  // namespace device
