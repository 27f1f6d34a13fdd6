/*
 * Converts stored settings values into a list of 32-bit cell positions, and reads, grows and saves
 * that list. std::visit picks the Converter overload for the type a stored value holds, and the
 * overloads for single values all end in a throw. Saving widens the entries to 64 bits, so a saved
 * list comes back through the int64_t list overload.
 */
#include "pages/app_video_preview/packed_int32_dynamic.h"

#include <limits>
#include <stdexcept>

namespace pages {

namespace packed_int32_dynamic {

struct Converter {
  std::vector<int32_t> operator()(const std::vector<int64_t>& list) const {
    std::vector<int32_t> out;
    out.reserve(list.size());
    for (int64_t v : list) {
      // The range is tested in 64 bits, before the cast: 2147483647 is kept, while 2147483648
      // becomes -1.
      const bool fits = v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
      out.push_back(fits ? static_cast<int32_t>(v) : -1);
    }
    return out;
  }
  std::vector<int32_t> operator()(const std::vector<std::string>& list) const {
    if (!list.empty()) throw std::invalid_argument("Element is not a number: " + list.front());
    return {};
  }
  std::vector<int32_t> operator()(bool) const { return unsupported("bool"); }
  std::vector<int32_t> operator()(int64_t) const { return unsupported("int"); }
  std::vector<int32_t> operator()(double) const { return unsupported("double"); }
  std::vector<int32_t> operator()(const std::string&) const { return unsupported("String"); }
  // Always throws; the return type only lets the overloads above use it in their return
  // statements.
  static std::vector<int32_t> unsupported(const char* type) {
    throw std::invalid_argument(std::string("Unsupported type: ") + type);
  }
};

}  // namespace packed_int32_dynamic

PackedInt32Dynamic PackedInt32Dynamic::fromEncodable(const core::KvValue& value) {
  return PackedInt32Dynamic(std::visit(packed_int32_dynamic::Converter{}, value));
}

int32_t PackedInt32Dynamic::at(int index) const {
  return index >= 0 && index < length() ? data_[static_cast<size_t>(index)] : -1;
}

void PackedInt32Dynamic::setAt(int index, int32_t position) {
  if (index < 0) throw std::out_of_range("index");
  // With two entries, setAt(5, 7) grows the list to six: entries 2, 3 and 4 read 0 and entry 5
  // reads 7.
  if (index >= length()) data_.resize(static_cast<size_t>(index) + 1, 0);
  data_[static_cast<size_t>(index)] = position;
}

bool PackedInt32Dynamic::save(core::KvStore& box, const std::string& key) const {
  return box.set(key, core::KvValue(std::vector<int64_t>(data_.begin(), data_.end())));
}

void PackedInt32Dynamic::load(const core::KvStore& box, const std::string& key) {
  // The conversion finishes before the assignment, so a throw leaves the current list as it was.
  if (const auto stored = box.get(key)) *this = fromEncodable(*stored);
}

std::string savedLivePositionKey(int64_t userId, const std::string& deviceId) {
  return "desktop_live_position_key" + std::to_string(userId) + "_" + deviceId;
}

}  // namespace pages
