// Every key of the local stores, with its type, default and kind, as one catalogue
// built from the two tables preference_keys.def and device_value_keys.def. Code
// names a key through a typed handle (`keys::autoWakeUp` is a Key<bool>), so that a
// read or write of the wrong C++ type does not compile.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stores {

enum class ValueType : uint8_t { Bool, Int, Text, TextList };

// How the stored key is made from the key text and the caller's parts a, b.
enum class Form : uint8_t {
  Fixed,             // text
  Prefix,            // text + a
  User,              // a (user id) + text
  UserNamed,         // a (user id) + "_" + b
  UserDevice,        // a (user id) + "_" + b (device id) + text
  Device,            // a (device id) + text
  DevicePart,        // a (device id) + "_" + b + text
  DeviceSuffixPart,  // a (device id) + text + b
};

enum class Kind : uint8_t {
  Plain,
  Scoped,  // per signed-in user: user id + "_" + the device key
  Secret,  // stored protected by the SecretProtector
  Logged,  // writes are logged (values that are not secret)
};

struct DefaultValue {
  bool present = false;
  ValueType type = ValueType::Text;
  bool boolValue = false;
  int64_t intValue = 0;
  std::string_view textValue;
};

namespace defaults {
inline constexpr DefaultValue none{};
constexpr DefaultValue dBool(bool v) { return {true, ValueType::Bool, v, 0, {}}; }
constexpr DefaultValue dInt(int64_t v) { return {true, ValueType::Int, false, v, {}}; }
constexpr DefaultValue dText(std::string_view v) { return {true, ValueType::Text, false, 0, v}; }
}  // namespace defaults

struct KeySpec {
  std::string_view id;    // the row's name in the table
  Form form;
  std::string_view text;  // the fixed key, prefix or suffix
  ValueType type;
  DefaultValue def;
  Kind kind;
};

// Row numbers of the catalogue, in table order (preferences first, then devices).
enum class KeyIndex : uint16_t {
#define STORES_PREFERENCE(id, form, text, type, def, kind) id,
#include "stores/preference_keys.def"
#define STORES_DEVICE_VALUE(id, suffix, type, def, kind) id,
#include "stores/device_value_keys.def"
  Count
};

// The whole catalogue, and the per-device rows alone.
std::span<const KeySpec> allKeySpecs();
std::span<const KeySpec> deviceValueSpecs();
const KeySpec& keySpec(KeyIndex index);

template <typename T>
struct Key {
  using type = T;
  KeyIndex index;
  const KeySpec& spec() const { return keySpec(index); }
};

namespace detail {
template <ValueType> struct CppTypeOf;
template <> struct CppTypeOf<ValueType::Bool> { using type = bool; };
template <> struct CppTypeOf<ValueType::Int> { using type = int64_t; };
template <> struct CppTypeOf<ValueType::Text> { using type = std::string; };
template <> struct CppTypeOf<ValueType::TextList> { using type = std::vector<std::string>; };
}  // namespace detail

template <ValueType V>
using CppType = typename detail::CppTypeOf<V>::type;

// Typed handles, one per row.
namespace keys {
#define STORES_PREFERENCE(id, form, text, type, def, kind) \
  inline constexpr Key<CppType<ValueType::type>> id{KeyIndex::id};
#include "stores/preference_keys.def"
#define STORES_DEVICE_VALUE(id, suffix, type, def, kind) \
  inline constexpr Key<CppType<ValueType::type>> id{KeyIndex::id};
#include "stores/device_value_keys.def"
}  // namespace keys

}  // namespace stores
