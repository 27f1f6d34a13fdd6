// Stable names of types registered with the locator. A type names itself with
//   static constexpr const char* kTypeName = "VolumeLogic";
// or, when it cannot be changed, by a specialisation of core::TypeName.
#pragma once

#include <string>

namespace core {

template <typename T>
struct TypeName {
  static constexpr const char* value = T::kTypeName;
};

template <typename T>
inline std::string typeName() {
  return TypeName<T>::value;
}

}  // namespace core
