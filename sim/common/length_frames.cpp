/*
 * Builds length-prefixed frames and cuts them back out of a byte stream; an incomplete tail stays
 * buffered, so a frame may arrive across several pushes.
 */
#include "length_frames.h"

namespace sim {

std::string lengthFrame(std::string_view text) {
  const auto n = static_cast<uint32_t>(text.size());
  std::string frame{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                    static_cast<char>(n)};
  frame.append(text);
  return frame;
}

bool LengthFrameReader::push(std::string_view bytes, std::vector<std::string>* texts) {
  buffer_.append(bytes);
  while (buffer_.size() >= 4) {
    // Without the unsigned step, a byte of 0x80 or more could sign-extend and corrupt the length.
    const auto byte = [this](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(buffer_[i])); };
    const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    // Frames completed earlier in this push are already in texts.
    if (length > kMaxLengthFrame) {
      buffer_.clear();
      return false;
    }
    if (buffer_.size() < length + 4) break;
    if (length > 0) texts->push_back(buffer_.substr(4, length));
    buffer_.erase(0, length + 4);
  }
  return true;
}

}  // namespace sim
