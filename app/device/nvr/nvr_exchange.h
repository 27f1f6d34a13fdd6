// One JSON exchange with an NVR: the request written with the NVR write, a wait for
// the reply with id 0 whose text is a JSON object holding the command's key, and the
// reply read as text (byte per character, UTF-8 or mixed encoding). Request, write
// result and reply go to the app log under "P2P", secrets masked.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "device/nvr/nvr_replies.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class CameraDevice;

enum class NvrReplyDecoding { bytePerChar, utf8, mixed };

struct NvrExchange {
  std::string request;
  std::string key;  // the reply key
  std::chrono::seconds writeTimeout{5};
  std::chrono::seconds replyWait{5};
  NvrReplyDecoding decoding = NvrReplyDecoding::bytePerChar;
};

struct NvrReply {
  std::string text;      // the reply as text
  OrderedJson object;    // the reply parsed (a JSON object holding the key)
};

// None when the write failed, no reply came in time or the session went away.
QCoro::Task<std::optional<NvrReply>> exchangeNvrJson(CameraDevice& device, NvrExchange exchange);

// The reply bytes as text in the given decoding.
std::string nvrReplyText(const std::vector<uint8_t>& bytes, NvrReplyDecoding decoding);

}  // namespace device
