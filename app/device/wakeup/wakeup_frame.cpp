/*
 * Puts the length in front of outgoing messages and cuts received bytes back into messages; push()
 * alternates between reading a length and waiting for that much text, and buffer_ and length_
 * carry its progress from one call to the next.
 */
#include "device/wakeup/wakeup_frame.h"

namespace device {

std::string _int4byte(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string _socketBuffer(std::string_view message) {
  return _int4byte(static_cast<uint32_t>(message.size())) + std::string(message);
}

bool SocketData::push(std::string_view bytes, const DataListener& listener) {
  buffer_.append(bytes);
  for (;;) {
    if (!length_) {
      if (buffer_.size() < 4) return true;
      // The step through unsigned char keeps a byte such as 0xFF from being sign-extended and
      // spoiling the length.
      const auto byte = [this](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(buffer_[i])); };
      const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
      if (length > kMaxFrameBytes) {
        clear();
        return false;
      }
      length_ = length;
    }
    const size_t length = *length_;
    if (buffer_.size() < length + 4) return true;
    std::string text = buffer_.substr(4, length);
    // The frame is removed and the length reset before the listener runs, so a listener that calls
    // clear() meets no half-handled frame.
    buffer_.erase(0, length + 4);
    length_.reset();
    if (length == 0) return true;
    if (listener) listener(text);
  }
}

void SocketData::clear() {
  buffer_.clear();
  length_.reset();
}

}  // namespace device
