/*
 * Compares the raw type value, so with confirm set 2048 becomes bit 32, while 8 comes back
 * unchanged.
 */
#include "message_type_normalizer.h"

namespace model {

MessageType normalizeMessageTypeForConfirm(MessageType type, bool confirm) {
  if (!confirm) return type;
  if (type.value == MessageType::kOneKeyCall) return MessageType(MessageType::kOneKeyCallAnswered);
  if (type.value == MessageType::kSosCall) return MessageType(MessageType::kSosCallAnswered);
  return type;
}

}  // namespace model
