// A reactive 64-bit mask, one bit per NVR channel. Observers of `flags` hear every
// change of the mask.
#pragma once

#include <cstdint>

#include "core/rx.h"

namespace model {

class BitField {
 public:
  core::Rx<int64_t> flags{0};

  int64_t value() const { return flags.value(); }
  // A negative value fails (std::invalid_argument "BitField value should be non-negative.").
  void setValue(int64_t value);

  // A negative index fails (RangeError "bitIndex"). Above 63: setBit and clearBit
  // change nothing and getBit reports bit 63.
  bool getBit(int bitIndex) const;
  void setBit(int bitIndex);
  void clearBit(int bitIndex);
  void writeBit(int bitIndex, bool on);
  // The mask becomes 0.
  void clearBitsRange();
};

}  // namespace model
