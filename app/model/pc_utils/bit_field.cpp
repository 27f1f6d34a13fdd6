/*
 * Each bit operation checks the index, works on an unsigned copy of the mask and, when it changes
 * a bit, writes the whole mask back through flags.
 */
#include "model/pc_utils/bit_field.h"

#include <stdexcept>

#include "model/pc_utils/range_error.h"

namespace model {

namespace {

constexpr int kTopBit = 63;

void checkBitIndex(int bitIndex) {
  if (bitIndex < 0) throw RangeError("bitIndex", "bitIndex must not be negative: " + std::to_string(bitIndex));
}

uint64_t bits(int64_t value) { return static_cast<uint64_t>(value); }

}  // namespace

void BitField::setValue(int64_t value) {
  if (value < 0) throw std::invalid_argument("BitField value should be non-negative.");
  flags.set(value);
}

bool BitField::getBit(int bitIndex) const {
  checkBitIndex(bitIndex);
  // Shifting a 64-bit value by 64 or more is undefined, so the index is capped: getBit(70) reads
  // bit 63.
  const int shift = bitIndex > kTopBit ? kTopBit : bitIndex;
  return ((bits(flags.value()) >> shift) & 1U) != 0;
}

void BitField::setBit(int bitIndex) {
  checkBitIndex(bitIndex);
  if (bitIndex > kTopBit) return;
  // Setting bit 0 in mask 4 gives 5. Setting bit 63 makes the signed mask negative, a value
  // setValue would refuse.
  flags.set(static_cast<int64_t>(bits(flags.value()) | (uint64_t{1} << bitIndex)));
}

void BitField::clearBit(int bitIndex) {
  checkBitIndex(bitIndex);
  if (bitIndex > kTopBit) return;
  flags.set(static_cast<int64_t>(bits(flags.value()) & ~(uint64_t{1} << bitIndex)));
}

void BitField::writeBit(int bitIndex, bool on) {
  if (on) {
    setBit(bitIndex);
  } else {
    clearBit(bitIndex);
  }
}

void BitField::clearBitsRange() { flags.set(0); }

}  // namespace model
