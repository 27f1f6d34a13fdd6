// A device's global cell positions by channel: entry i is channel i's position, -1
// when the channel has none. The live page keeps one per device (`previewPos`) and
// saves it per user and device in the settings box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kv_store.h"

namespace pages {

class PackedInt32Dynamic {
 public:
  PackedInt32Dynamic() = default;
  explicit PackedInt32Dynamic(std::vector<int32_t> data) : data_(std::move(data)) {}

  // A list of 32-bit integers is taken as it is.
  static PackedInt32Dynamic fromEncodable(std::vector<int32_t> values) { return PackedInt32Dynamic(std::move(values)); }
  // A stored value: a number list element by element (a number outside the 32-bit
  // range becomes -1, no position); a text list only when empty (a text is not a
  // number: std::invalid_argument "Element is not a number: " + text). Any other value
  // throws std::invalid_argument "Unsupported type: " + its type name.
  static PackedInt32Dynamic fromEncodable(const core::KvValue& value);

  int length() const { return static_cast<int>(data_.size()); }
  const std::vector<int32_t>& values() const { return data_; }
  // Channel i's position; -1 beyond the list.
  int32_t at(int index) const;

  // Grows the list with 0 up to `index` when needed; a negative index throws
  // std::out_of_range("index").
  void setAt(int index, int32_t position);

  // Writes the list as a plain number list; false when the box did not store it.
  [[nodiscard]] bool save(core::KvStore& box, const std::string& key) const;
  // Reads the key; keeps the current list when the key is absent. A stored value of
  // another type throws as fromEncodable does.
  void load(const core::KvStore& box, const std::string& key);

  bool operator==(const PackedInt32Dynamic&) const = default;

 private:
  std::vector<int32_t> data_;
};

// "desktop_live_position_key" + user id + "_" + device id.
std::string savedLivePositionKey(int64_t userId, const std::string& deviceId);

}  // namespace pages
