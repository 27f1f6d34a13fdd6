/*
 * Turns loosely typed call arguments into plain C++ values. ListReader returns a neutral value for
 * a bad required item and remembers the failure, so a handler can read all its items first and
 * test ok() once before acting. MapReader reports each key by itself, and the two free functions
 * convert whole containers.
 */
#include "plugin/method_arguments.h"

#include <cstdio>
#include <stdexcept>

namespace player {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

template <typename T>
const T* ListReader::Get(size_t i) {
  const T* item = list_ != nullptr && i < list_->size() ? (*list_)[i].GetIf<T>() : nullptr;
  // The flag is not set back by later good reads, so one bad item fails the whole list.
  if (item == nullptr) ok_ = false;
  return item;
}

const EncodableValue* ListReader::Item(size_t i) const {
  return list_ != nullptr && i < list_->size() ? &(*list_)[i] : nullptr;
}

int64_t ListReader::Handle() const {
  // This goes through Item, not Get, so a missing or mistyped handle gives 0 and leaves ok()
  // unchanged.
  const EncodableValue* item = Item(0);
  return item != nullptr ? item->IntOr(0) : 0;
}

int32_t ListReader::Int(size_t i) {
  const int32_t* v = Get<int32_t>(i);
  return v != nullptr ? *v : 0;
}

int64_t ListReader::Int64(size_t i) {
  const int64_t* v = Get<int64_t>(i);
  return v != nullptr ? *v : 0;
}

double ListReader::Double(size_t i) {
  const double* v = Get<double>(i);
  return v != nullptr ? *v : 0.0;
}

bool ListReader::Bool(size_t i) {
  const bool* v = Get<bool>(i);
  return v != nullptr && *v;
}

std::string ListReader::String(size_t i) {
  const std::string* v = Get<std::string>(i);
  return v != nullptr ? *v : std::string();
}

int64_t ListReader::IntOrInt64(size_t i) {
  const EncodableValue* item = Item(i);
  if (item == nullptr || !(item->Is<int32_t>() || item->Is<int64_t>())) {
    ok_ = false;
    return 0;
  }
  // LongValue widens the 32-bit form, so callers need not care which width the number arrived in.
  return item->LongValue();
}

int32_t ListReader::OptionalInt(size_t i, int32_t fallback) {
  // Only an absent item gives the fallback. One of another type goes on to Int, which marks the
  // failure and returns 0, not the fallback.
  if (Item(i) == nullptr) return fallback;
  return Int(i);
}

int64_t ListReader::IntOrInt64Or(size_t i, int64_t fallback) const {
  const EncodableValue* item = Item(i);
  return item != nullptr ? item->IntOr(fallback) : fallback;
}

const std::string* MapReader::String(const char* key) const {
  // An argument that is no map, a missing key and a value of another type all give null. The text
  // is not copied, so it must not be used after the arguments are gone.
  const EncodableValue* v = map_ != nullptr ? engine::FindKey(*map_, key) : nullptr;
  return v != nullptr ? v->GetIf<std::string>() : nullptr;
}

const bool* MapReader::Bool(const char* key) const {
  const EncodableValue* v = map_ != nullptr ? engine::FindKey(*map_, key) : nullptr;
  return v != nullptr ? v->GetIf<bool>() : nullptr;
}

std::optional<int64_t> MapReader::IntOrInt64(const char* key) const {
  const EncodableValue* v = map_ != nullptr ? engine::FindKey(*map_, key) : nullptr;
  if (v == nullptr || !(v->Is<int32_t>() || v->Is<int64_t>())) return std::nullopt;
  return v->LongValue();
}

StringMap ToStringMap(const EncodableMap& map) {
  StringMap texts;
  for (const auto& [key, value] : map) {
    const std::string* name = key.GetIf<std::string>();
    // The key is tested before its value, so a key that is not text throws even if its value would
    // be left out.
    if (name == nullptr) throw std::invalid_argument("map key is not a string: " + engine::ToDebugString(key));
    if (const bool* b = value.GetIf<bool>()) {
      texts[*name] = *b ? "1" : "0";
    } else if (value.Is<int32_t>() || value.Is<int64_t>()) {
      texts[*name] = std::to_string(value.LongValue());
    } else if (const double* d = value.GetIf<double>()) {
      char text[64];
      // 1.5 becomes "1.500000".
      std::snprintf(text, sizeof text, "%f", *d);
      texts[*name] = text;
    } else if (const std::string* s = value.GetIf<std::string>()) {
      texts[*name] = *s;
    }
  }
  return texts;
}

std::vector<int32_t> PositionsOf(const EncodableValue* value) {
  std::vector<int32_t> positions;
  if (value == nullptr) return positions;
  if (const auto* ints = value->GetIf<std::vector<int32_t>>()) return *ints;
  if (const auto* longs = value->GetIf<std::vector<int64_t>>()) {
    // The cut keeps the low 32 bits: 4294967297 becomes 1.
    for (int64_t v : *longs) positions.push_back(static_cast<int32_t>(v));
  } else if (const auto* list = value->GetIf<EncodableList>()) {
    for (const EncodableValue& item : *list) {
      // Items of other types are skipped, so later positions move up: 3, "x", 5 gives 3, 5.
      if (item.Is<int32_t>() || item.Is<int64_t>()) positions.push_back(static_cast<int32_t>(item.LongValue()));
    }
  }
  return positions;
}

}  // namespace player
