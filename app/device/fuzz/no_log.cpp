// The fuzz targets run without the app logger.
#include "device/reply_log.h"

namespace device {

void logReplyDecodeFallback(int) {}

}  // namespace device
