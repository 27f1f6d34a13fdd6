// The frames of the wake-up servers' connections: a 4-byte big-endian length, then
// that many bytes of UTF-8 JSON text. SocketData assembles received bytes into
// messages; a frame longer than kMaxFrameBytes is refused (the connection is then
// closed), so a peer cannot make the buffer grow without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace device {

inline constexpr uint32_t kMaxFrameBytes = 1024 * 1024;

// The value's 4 bytes, most significant first.
std::string _int4byte(uint32_t value);
// The length prefix followed by the message bytes.
std::string _socketBuffer(std::string_view message);

class SocketData {
 public:
  using DataListener = std::function<void(const std::string& text)>;

  // Appends the bytes and hands every complete message (frames of length 1 or more)
  // to the listener, in order. A frame of length 0 delivers nothing and ends the pass:
  // frames behind it wait for the next push. False when a frame announces more than
  // kMaxFrameBytes; the buffer is then emptied and the caller drops the connection.
  [[nodiscard]] bool push(std::string_view bytes, const DataListener& listener);
  void clear();
  size_t buffered() const { return buffer_.size(); }

 private:
  std::string buffer_;
  std::optional<uint32_t> length_;  // the pending frame's length, once read
};

}  // namespace device
