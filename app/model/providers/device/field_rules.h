// Writing stored or reported values into DeviceModel's reactive fields by the rules the
// restore and status tables name: copy, always, int (0 when not a number), int? (none),
// >0 and =1. A field holds either a value or an optional value; these helpers fill
// either kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "device/records/record_values.h"

namespace model::field_rules {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename Field>
using FieldValue = std::remove_cvref_t<decltype(std::declval<Field&>().value())>;

// Sets a present value.
template <typename Field, typename V>
void put(Field& field, const V& value) {
  using T = FieldValue<Field>;
  if constexpr (IsOptional<T>::value)
    field.set(T(typename T::value_type(value)));
  else
    field.set(T(value));
}

// Sets the value as read: none empties an optional field and resets a plain one.
template <typename Field, typename V>
void putAlways(Field& field, const std::optional<V>& value) {
  using T = FieldValue<Field>;
  if constexpr (IsOptional<T>::value) {
    if (value)
      field.set(T(typename T::value_type(*value)));
    else
      field.set(T());
  } else {
    field.set(value ? T(*value) : T());
  }
}

inline std::optional<int64_t> number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return device::parseWholeNumber(*text);
}
template <typename I>
  requires std::is_integral_v<I>
std::optional<int64_t> number(const std::optional<I>& value) {
  if (!value) return std::nullopt;
  return static_cast<int64_t>(*value);
}

// The integer, 0 when the text is not a number.
template <typename V>
int64_t numberOrZero(const std::optional<V>& value) {
  return number(value).value_or(0);
}

// The parts of a dotted version text ("1.2" → "1", "2"; "" → one empty part).
std::vector<std::string> dottedParts(const std::string& version);

// "a.b.c.d" → true when a.b.c is one of the video-call versions (fewer than four parts
// never qualify).
bool videoCallVersion(const std::string& version);

}  // namespace model::field_rules
