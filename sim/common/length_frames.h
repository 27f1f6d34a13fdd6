// Frames of a 4-byte big-endian length and that many bytes, as the wake-up servers
// and the battery cameras' node links carry them. A frame over kMaxLengthFrame bytes
// is refused, so a peer cannot make a reader's buffer grow without bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr uint32_t kMaxLengthFrame = 1024 * 1024;

std::string lengthFrame(std::string_view text);

// Splits received bytes into frame texts (frames of length 0 give none). False when a
// frame announces more than kMaxLengthFrame bytes: the connection is then dropped.
class LengthFrameReader {
 public:
  [[nodiscard]] bool push(std::string_view bytes, std::vector<std::string>* texts);

 private:
  std::string buffer_;
};

}  // namespace sim
