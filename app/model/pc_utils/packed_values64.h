// Eight bytes packed into one 64-bit integer; byte k holds bits 8k to 8k+7 (byte 0
// lowest). The NVR replay slots use bytes 0 to 3, -1 marking a free slot.
#pragma once

#include <cstdint>

namespace model {

class PackedValues64 {
 public:
  // All eight bytes -1.
  PackedValues64() = default;
  explicit PackedValues64(int64_t data) : _data(data) {}

  int64_t data() const { return _data; }

  // Range errors (RangeError): an index outside 0..7 ("index", "Index must be between
  // 0 and 7"), a byte outside 0..255 ("value", "Value must be between 0 and 255"), a
  // signed byte outside -128..127 ("value", "Value must be between -128 and 127").
  int get(int index) const;
  int getInt8(int index) const;
  void set(int index, int value);
  void setInt8(int index, int value);
  // The first of bytes 0 to 3 that holds -1, else -1.
  int findFirstInt8IndexUnset() const;
  // The first of bytes 0 to 3 whose signed value equals `value` (0..255), else -1.
  int findInt8ValueIndexAtFirst(int value) const;
  void resetMinusOne() { _data = -1; }

 private:
  int64_t _data = -1;
};

}  // namespace model
