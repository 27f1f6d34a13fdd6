// The message type of an alarm record: ordered rules over the record's type text and
// its dz code, each with the type value and the display key of its name. The first
// rule that applies gives the type; none gives the unknown type (-1, "未知").
#pragma once

#include <string_view>

#include "model/records/message_type.h"

namespace model {

struct MessageTypeMatch {
  MessageType type;
  std::string_view displayKey;
};

MessageTypeMatch messageTypeOf(std::string_view recordType, std::string_view dz);

}  // namespace model
