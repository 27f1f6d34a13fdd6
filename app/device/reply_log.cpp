#include "device/reply_log.h"

#include <string>

#include "logging/kq_log.h"

namespace device {

void logReplyDecodeFallback(int cmd) { KQLog::file("gbk decode cmd:" + std::to_string(cmd), "CMD"); }

}  // namespace device
