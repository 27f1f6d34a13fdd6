// Decides whether a device reply statement is UTF-8 by the lead-byte rule the
// devices' text follows: lead bytes give the sequence length (up to six), every
// further byte must be a continuation byte, and no sequence may be left open.
// Overlong forms and the decoded values play no part. Stateless.
#pragma once

#include <cstdint>
#include <span>

namespace device {

class UTF8Check {
 public:
  static const UTF8Check& instance();

  // False for an empty list.
  bool isUtf8Format(std::span<const uint8_t> bytes) const;
};

}  // namespace device
