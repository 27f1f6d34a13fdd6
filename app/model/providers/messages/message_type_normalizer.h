// The type shown for an answered call: a one-key or SOS call that was answered takes
// its answered variant; every other type, and every unanswered call, stays.
#pragma once

#include "model/records/message_type.h"

namespace model {

MessageType normalizeMessageTypeForConfirm(MessageType type, bool confirm);

}  // namespace model
