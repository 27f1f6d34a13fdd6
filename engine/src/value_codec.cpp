/*
 * Writes an EncodableValue as a type byte followed by its payload, and reads it back. Lists and
 * maps write a count and then their items by recursion, so nesting in the value becomes nesting in
 * the calls. Writer and reader must agree on each type byte, size and padding step, so a change to
 * one side needs the same change on the other. Reading reports failure by returning false, passed
 * up through all levels, and bounds both depth and counts before it goes deeper.
 */
#include "value_codec.h"

#include <bit>

namespace engine::detail {
namespace {

// Numeric lists are copied to the buffer as they lie in memory, so the host's byte order becomes
// the wire's.
static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

// These numbers are the wire format itself; renumbering one breaks exchange with peers that use
// the present values.
enum TypeByte : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kLargeInt = 5,  // never written; rejected when read
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// Layout: type byte, element count, padding to the element size, raw elements. Three int64_t
// values thus take 24 bytes after the padding; byte lists have no padding.
template <typename T>
void WriteNumericList(ByteWriter& w, uint8_t type, const std::vector<T>& list) {
  w.PutByte(type);
  w.PutSize(list.size());
  // Done for an empty list too, because the reader aligns without looking at the count.
  if constexpr (sizeof(T) > 1) w.Align(sizeof(T));
  if (!list.empty()) w.PutBytes(list.data(), list.size() * sizeof(T));
}

template <typename T>
bool ReadNumericList(ByteReader& r, EncodableValue& value) {
  size_t count = 0;
  if (!r.GetSize(count)) return false;
  if constexpr (sizeof(T) > 1) {
    if (!r.Align(sizeof(T))) return false;
  }
  std::vector<T> list;
  // The value is assigned only after the whole array has been read, so a failure leaves it as it
  // was.
  if (!r.GetArray(list, count)) return false;
  value = std::move(list);
  return true;
}

}  // namespace

void WriteValue(ByteWriter& w, const EncodableValue& value) {
  std::visit(
      [&w](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // Each alternative of the variant needs a branch in this chain; one without a branch would
        // write nothing, not even a type byte, and the reader would take the next value in its
        // place.
        if constexpr (std::is_same_v<T, std::monostate>) {
          w.PutByte(kNull);
        } else if constexpr (std::is_same_v<T, bool>) {
          // The type byte carries the whole value; no payload follows.
          w.PutByte(v ? kTrue : kFalse);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          w.PutByte(kInt32);
          w.Put(v);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          w.PutByte(kInt64);
          w.Put(v);
        } else if constexpr (std::is_same_v<T, double>) {
          w.PutByte(kFloat64);
          // Of the single numbers only doubles are padded; int32_t and int64_t follow their type
          // byte directly, and the reader does the same.
          w.Align(8);
          w.Put(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          w.PutByte(kString);
          w.PutSize(v.size());
          w.PutBytes(v.data(), v.size());
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
          WriteNumericList(w, kUint8List, v);
        } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
          WriteNumericList(w, kInt32List, v);
        } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
          WriteNumericList(w, kInt64List, v);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          WriteNumericList(w, kFloat64List, v);
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          WriteNumericList(w, kFloat32List, v);
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          w.PutByte(kList);
          w.PutSize(v.size());
          for (const auto& item : v) WriteValue(w, item);
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          w.PutByte(kMap);
          w.PutSize(v.size());
          // Key and item alternate, so a map of n entries is read back as 2n values.
          for (const auto& [key, item] : v) {
            WriteValue(w, key);
            WriteValue(w, item);
          }
        }
      },
      static_cast<const EncodableVariant&>(value));
}

namespace {

// `key_depth`: how many lists and maps deep inside a map key the value is, or -1
// outside every key.
bool ReadValueAt(ByteReader& r, EncodableValue& value, int depth, int key_depth) {
  uint8_t type = 0;
  if (!r.GetByte(type)) return false;
  switch (type) {
    case kNull:
      value = EncodableValue();
      return true;
    case kTrue:
    case kFalse:
      value = (type == kTrue);
      return true;
    case kInt32: {
      int32_t v = 0;
      if (!r.Get(v)) return false;
      value = v;
      return true;
    }
    case kInt64: {
      int64_t v = 0;
      if (!r.Get(v)) return false;
      value = v;
      return true;
    }
    case kFloat64: {
      double v = 0;
      if (!r.Align(8) || !r.Get(v)) return false;
      value = v;
      return true;
    }
    case kString: {
      size_t length = 0;
      std::string s;
      if (!r.GetSize(length) || !r.GetString(s, length)) return false;
      value = std::move(s);
      return true;
    }
    case kUint8List:
      return ReadNumericList<uint8_t>(r, value);
    case kInt32List:
      return ReadNumericList<int32_t>(r, value);
    case kInt64List:
      return ReadNumericList<int64_t>(r, value);
    case kFloat64List:
      return ReadNumericList<double>(r, value);
    case kFloat32List:
      return ReadNumericList<float>(r, value);
    case kList: {
      // The input decides how deep the recursion goes, so both limits are checked before
      // descending. The count is checked before reserve(): with 4 bytes left, a count of 5 fails
      // without allocating.
      size_t count = 0;
      // Every element takes at least its type byte.
      if (depth >= kMaxDecodeDepth || key_depth >= kMaxKeyDepth || !r.GetSize(count) || count > r.remaining())
        return false;
      // Outside a key this stays -1. A list that is itself a map key has key depth 0, so its
      // elements are read at 1.
      const int inner_key_depth = key_depth < 0 ? -1 : key_depth + 1;
      EncodableList list;
      list.reserve(count);
      for (size_t i = 0; i < count; ++i) {
        list.emplace_back();
        if (!ReadValueAt(r, list.back(), depth + 1, inner_key_depth)) return false;
      }
      value = std::move(list);
      return true;
    }
    case kMap: {
      size_t count = 0;
      // An entry needs at least two type bytes, one for the key and one for the item: with 9 bytes
      // left a count of 4 passes and 5 fails.
      if (depth >= kMaxDecodeDepth || key_depth >= kMaxKeyDepth || !r.GetSize(count) || count > r.remaining() / 2)
        return false;
      const int inner_key_depth = key_depth < 0 ? -1 : key_depth + 1;
      EncodableMap map;
      for (size_t i = 0; i < count; ++i) {
        EncodableValue key;
        EncodableValue item;
        // In a map outside any key, keys start at key depth 0 while items stay at -1. In a map
        // that is part of a key, both go one level deeper, since its items belong to that key too.
        if (!ReadValueAt(r, key, depth + 1, key_depth < 0 ? 0 : inner_key_depth) ||
            !ReadValueAt(r, item, depth + 1, inner_key_depth))
          return false;
        // Encoders write keys in order, so the end is the right hint; a repeated
        // key keeps its first value.
        map.emplace_hint(map.end(), std::move(key), std::move(item));
      }
      value = std::move(map);
      return true;
    }
    default:  // kLargeInt and unknown types
      return false;
  }
}

}  // namespace

// Starts outside any map key. A caller that passes a depth above 0 leaves that much less nesting
// before kMaxDecodeDepth is reached.
bool ReadValue(ByteReader& r, EncodableValue& value, int depth) { return ReadValueAt(r, value, depth, -1); }

}  // namespace engine::detail
