// The one log line of reply decoding: a statement that neither UTF-8 nor GBK could
// read. Kept apart so that the reply parsers build without the app logger.
#pragma once

namespace device {

// Names the reply id only, never the reply's content.
void logReplyDecodeFallback(int cmd);

}  // namespace device
