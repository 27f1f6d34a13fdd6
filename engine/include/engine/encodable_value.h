// Values carried by the standard message codec.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

// 32-bit and 64-bit integers stay distinct types: channel contracts depend on it.
using EncodableVariant = std::variant<std::monostate,          // null
                                      bool,                    //
                                      int32_t,                 //
                                      int64_t,                 //
                                      double,                  //
                                      std::string,             // UTF-8
                                      std::vector<uint8_t>,    //
                                      std::vector<int32_t>,    //
                                      std::vector<int64_t>,    //
                                      std::vector<double>,     //
                                      EncodableList,           //
                                      EncodableMap,            //
                                      std::vector<float>>;     //

class EncodableValue : public EncodableVariant {
 public:
  using EncodableVariant::EncodableVariant;
  using EncodableVariant::operator=;

  EncodableValue() = default;
  // Keep string literals from turning into bool.
  EncodableValue(const char* s) : EncodableVariant(std::string(s)) {}
  EncodableValue& operator=(const char* s) {
    EncodableVariant::operator=(std::string(s));
    return *this;
  }

  bool IsNull() const { return std::holds_alternative<std::monostate>(*this); }

  // Either integer width as int64; callers that accept "32- or 64-bit" use this.
  // Throws std::bad_variant_access when the value is not an integer.
  int64_t LongValue() const;
  // The integer when the value is int32 or int64, otherwise fallback.
  int64_t IntOr(int64_t fallback) const;

  template <typename T>
  const T* GetIf() const { return std::get_if<T>(this); }
  template <typename T>
  bool Is() const { return std::holds_alternative<T>(*this); }

  // Total order used by EncodableMap: first by type index, then by value.
  friend bool operator<(const EncodableValue& a, const EncodableValue& b);
  // Our own three-way comparison, built on operator<. Without it, every `a < b`
  // also weighs std::variant's operator<=>, whose constraint recurses through the
  // list and map alternatives and does not compile.
  friend std::weak_ordering operator<=>(const EncodableValue& a, const EncodableValue& b) {
    if (a < b) return std::weak_ordering::less;
    if (b < a) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
  }
  friend bool operator==(const EncodableValue& a, const EncodableValue& b) {
    return static_cast<const EncodableVariant&>(a) == static_cast<const EncodableVariant&>(b);
  }
  friend bool operator!=(const EncodableValue& a, const EncodableValue& b) { return !(a == b); }
};

// Map lookup by text key; nullptr when absent.
const EncodableValue* FindKey(const EncodableMap& map, const std::string& key);

// Debug rendering, for logs and test failure messages.
std::string ToDebugString(const EncodableValue& value);

}  // namespace engine
