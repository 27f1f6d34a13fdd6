// The fuzz targets run without the app logger.
#include "device/records/record_values.h"
#include "device/reply_log.h"

namespace device {

void logReplyDecodeFallback(int) {}
void logBadValue(std::string_view, std::string_view, std::string_view) {}
void logCutList(std::string_view, int, int) {}

}  // namespace device
