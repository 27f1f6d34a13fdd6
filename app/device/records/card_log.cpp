#include "device/records/card_log.h"

#include "logging/kq_log.h"

namespace device {

void logCardLine(std::string_view tag, const std::string& message) { KQLog::file(message, tag); }

}  // namespace device
