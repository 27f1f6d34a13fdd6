// The type of an alarm message: one 64-bit value. Most types are single bits up to
// 2^54; the AI target types 1026..1036 and the call and sensor types 2048..2054 are
// plain numbers; 0 stands for all types and -1 for an unknown code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace model {

class MessageType {
 public:
  constexpr explicit MessageType(int64_t value) : value(value) {}
  int64_t value;

  static constexpr int64_t kAll = 0;
  static constexpr int64_t kUnknown = -1;
  static constexpr int64_t kDoorbell = 8;
  static constexpr int64_t kOneKeyCall = 2048;
  static constexpr int64_t kOneKeyCallAnswered = int64_t{1} << 32;
  static constexpr int64_t kSosCall = int64_t{1} << 42;
  static constexpr int64_t kSosCallAnswered = int64_t{1} << 43;

  // The translated display name of a type value; "未知" (translated) for a value
  // without a name.
  static std::string getTypeName(int64_t value);
  // The untranslated key of that name.
  static std::string typeNameKey(int64_t value);

  constexpr bool operator==(const MessageType&) const = default;
};

}  // namespace model

template <>
struct std::hash<model::MessageType> {
  size_t operator()(const model::MessageType& type) const noexcept { return std::hash<int64_t>{}(type.value); }
};
