/*
 * Reads and writes single bytes of the word by shift and mask, refusing bad arguments with
 * RangeError before anything changes. The signed accessors go through the unsigned ones, and both
 * searches read signed bytes from the four low slots only.
 */
#include "model/pc_utils/packed_values64.h"

#include "model/pc_utils/range_error.h"

namespace model {

namespace {

constexpr int kSlots = 4;

void checkIndex(int index) {
  if (index < 0 || index > 7) throw RangeError("index", "Index must be between 0 and 7");
}

void checkByte(int value) {
  if (value < 0 || value > 255) throw RangeError("value", "Value must be between 0 and 255");
}

}  // namespace

int PackedValues64::get(int index) const {
  checkIndex(index);
  return static_cast<int>((static_cast<uint64_t>(_data) >> (8 * index)) & 0xFFU);
}

// The same byte 0xFF is 255 through get and -1 here.
int PackedValues64::getInt8(int index) const { return static_cast<int8_t>(static_cast<uint8_t>(get(index))); }

void PackedValues64::set(int index, int value) {
  checkIndex(index);
  checkByte(value);
  const int shift = 8 * index;
  // Clears the old byte first; merging 5 straight into 0xFF would leave 0xFF.
  uint64_t word = static_cast<uint64_t>(_data) & ~(uint64_t{0xFF} << shift);
  word |= static_cast<uint64_t>(value) << shift;
  _data = static_cast<int64_t>(word);
}

void PackedValues64::setInt8(int index, int value) {
  // Checked before masking, which would otherwise hide an overflow: 256 & 0xFF is 0.
  if (value < -128 || value > 127) throw RangeError("value", "Value must be between -128 and 127");
  set(index, value & 0xFF);
}

int PackedValues64::findFirstInt8IndexUnset() const {
  for (int i = 0; i < kSlots; ++i) {
    if (getInt8(i) == -1) return i;
  }
  return -1;
}

int PackedValues64::findInt8ValueIndexAtFirst(int value) const {
  checkByte(value);
  for (int i = 0; i < kSlots; ++i) {
    if (getInt8(i) == value) return i;
  }
  return -1;
}

}  // namespace model
