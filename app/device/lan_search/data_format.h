// Text fields of fixed-width device records: zero bytes are padding wherever they
// stand, and the rest must be UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace device {

class DataFormat {
 public:
  // The field with every zero byte removed, read as UTF-8; the empty text when the
  // remaining bytes are not valid UTF-8 (overlong forms, surrogates and code points
  // beyond U+10FFFF included).
  static std::string dataFormatString(std::span<const uint8_t> field);
};

}  // namespace device
