// Reading the arguments of the player's methods. A required item that is missing
// or of another type marks the reader failed; the method then gives its reply for
// malformed arguments and does nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/encodable_value.h"
#include "plugin/player_services.h"

namespace player {

// Items of a list argument.
class ListReader {
 public:
  explicit ListReader(const engine::EncodableValue& arguments)
      : list_(arguments.GetIf<engine::EncodableList>()) {}

  bool isList() const { return list_ != nullptr; }
  size_t size() const { return list_ != nullptr ? list_->size() : 0; }
  bool ok() const { return isList() && ok_; }

  // Item [0]: a 64-bit or 32-bit integer (sign-extended); any other type reads as 0.
  int64_t Handle() const;
  // Required items of exactly one type.
  int32_t Int(size_t i);
  int64_t Int64(size_t i);
  double Double(size_t i);
  bool Bool(size_t i);
  std::string String(size_t i);
  // A required 32-bit or 64-bit integer.
  int64_t IntOrInt64(size_t i);
  // Optional items: the fallback when absent (or, where so marked, of another type).
  int32_t OptionalInt(size_t i, int32_t fallback);  // present but not an int fails
  int64_t IntOrInt64Or(size_t i, int64_t fallback) const;  // any other type: fallback
  const engine::EncodableValue* Item(size_t i) const;

 private:
  template <typename T>
  const T* Get(size_t i);

  const engine::EncodableList* list_;
  bool ok_ = true;
};

// Entries of a map argument with text keys.
class MapReader {
 public:
  explicit MapReader(const engine::EncodableValue& arguments) : map_(arguments.GetIf<engine::EncodableMap>()) {}
  bool isMap() const { return map_ != nullptr; }
  const std::string* String(const char* key) const;
  const bool* Bool(const char* key) const;
  std::optional<int64_t> IntOrInt64(const char* key) const;

 private:
  const engine::EncodableMap* map_;
};

// A map's values as texts: bools "1"/"0", integers in decimal, doubles with six
// decimals, texts as they are; other values are left out. Throws
// std::invalid_argument for a key that is not a text.
StringMap ToStringMap(const engine::EncodableMap& map);
// Cell positions: 32-bit integer list, 64-bit integer list (each cut to 32 bits),
// or a list whose integer items are taken in order; anything else: empty.
std::vector<int32_t> PositionsOf(const engine::EncodableValue* value);

}  // namespace player
