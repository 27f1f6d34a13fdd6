/*
 * Builds and parses the command channel's messages, login payloads and reply fragments. A long
 * reply goes through splitIntoFragments, and each result is then framed by encodeCommand. On the
 * receiving end CommandReader collects stream bytes and yields whole messages, whose payloads
 * decodeLogin or readFragmentHead can take apart.
 */
#include "p2p/command_wire.h"

#include <algorithm>

#include "byte_order.h"

namespace p2p::wire {

using detail::getLe16;
using detail::getLe32;
using detail::putLe16;
using detail::putLe32;

std::string encodeCommand(uint32_t id, std::string_view payload) {
  std::string out(kCommandHeadSize, '\0');
  putLe32(out.data(), kCommandMagic);
  putLe32(out.data() + 4, id);
  // A payload above kMaxCommandPayload would make the receiving CommandReader fail for good.
  putLe32(out.data() + 8, static_cast<uint32_t>(payload.size()));
  out.append(payload);
  return out;
}

void CommandReader::feed(const void* data, std::size_t size) {
  if (failed_) return;
  if (offset_ > 0 && offset_ == buffer_.size()) {
    buffer_.clear();
    offset_ = 0;
  }
  buffer_.append(static_cast<const char*>(data), size);
}

std::optional<CommandMessage> CommandReader::next() {
  if (failed_ || buffered() < kCommandHeadSize) return std::nullopt;
  const char* head = buffer_.data() + offset_;
  const uint32_t length = getLe32(head + 8);
  // Checked before waiting for the payload, so a bad head fails at once instead of buffering
  // towards a huge length.
  if (getLe32(head) != kCommandMagic || length > kMaxCommandPayload) {
    failed_ = true;
    return std::nullopt;
  }
  // offset_ has not moved yet, so the next call reads this same head again once more bytes are
  // fed.
  if (buffered() < kCommandHeadSize + length) return std::nullopt;
  CommandMessage message{getLe32(head + 4), std::string(head + kCommandHeadSize, length)};
  offset_ += kCommandHeadSize + length;
  if (offset_ == buffer_.size()) {
    buffer_.clear();
    offset_ = 0;
  } else if (offset_ > 64 * 1024) {
    // Erasing shifts the unread tail, so it waits until over 64 KiB is consumed. The message
    // already owns its copy of the payload.
    buffer_.erase(0, offset_);
    offset_ = 0;
  }
  return message;
}

std::string encodeLogin(std::string_view user, std::string_view password) {
  // Longer text is cut to what the 16-bit length can express; otherwise the length would wrap and
  // disagree with the bytes.
  user = user.substr(0, 0xFFFF);
  password = password.substr(0, 0xFFFF);
  std::string out(2, '\0');
  putLe16(out.data(), static_cast<uint16_t>(user.size()));
  out.append(user);
  const auto at = out.size();
  out.resize(at + 2);
  putLe16(out.data() + at, static_cast<uint16_t>(password.size()));
  out.append(password);
  return out;
}

bool decodeLogin(std::string_view payload, std::string& user, std::string& password) {
  if (payload.size() < 2) return false;
  const std::size_t userLength = getLe16(payload.data());
  if (payload.size() < 2 + userLength + 2) return false;
  const std::size_t passwordLength = getLe16(payload.data() + 2 + userLength);
  // Trailing bytes are refused too. For "admin" and "secret" the total must be 4 + 5 + 6 = 15. The
  // outputs are assigned only after this last check.
  if (payload.size() != 4 + userLength + passwordLength) return false;
  user.assign(payload.substr(2, userLength));
  password.assign(payload.substr(4 + userLength, passwordLength));
  return true;
}

std::vector<std::string> splitIntoFragments(uint32_t replyId, std::string_view reply, std::size_t pieceSize,
                                            uint32_t messageId) {
  // A piece size of 0 would divide by zero below.
  pieceSize = std::max<std::size_t>(pieceSize, 1);
  // Rounds up so the count stays within the limit: 100000 bytes at 256 would need 391 pieces, so
  // the size grows to 393 and 255 suffice.
  pieceSize = std::max(pieceSize, (reply.size() + kMaxFragmentCount - 1) / kMaxFragmentCount);
  const std::size_t count = std::max<std::size_t>(1, (reply.size() + pieceSize - 1) / pieceSize);
  std::vector<std::string> fragments;
  fragments.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto piece = reply.substr(std::min(i * pieceSize, reply.size()), pieceSize);
    std::string fragment(kFragmentHeadSize, '\0');
    const uint32_t words[7] = {replyId,
                               static_cast<uint32_t>(reply.size()),
                               messageId,
                               static_cast<uint32_t>(i * pieceSize),
                               static_cast<uint32_t>(count),
                               static_cast<uint32_t>(i + 1),
                               static_cast<uint32_t>(piece.size())};
    for (int w = 0; w < 7; ++w) putLe32(fragment.data() + 4 * w, words[w]);
    fragment.append(piece);
    fragments.push_back(std::move(fragment));
  }
  return fragments;
}

std::optional<FragmentHead> readFragmentHead(std::string_view fragment) {
  if (fragment.size() < kFragmentHeadSize) return std::nullopt;
  FragmentHead head;
  uint32_t* fields[7] = {&head.replyId, &head.totalLength, &head.messageId, &head.offset,
                         &head.count,   &head.number,      &head.length};
  for (int w = 0; w < 7; ++w) *fields[w] = getLe32(fragment.data() + 4 * w);
  // The sum is taken in 64 bits because an offset of 0xFFFFFFFF plus a length of 1 would wrap to 0
  // and pass.
  if (head.length != fragment.size() - kFragmentHeadSize || head.count == 0 || head.number == 0 ||
      head.number > head.count || static_cast<uint64_t>(head.offset) + head.length > head.totalLength)
    return std::nullopt;
  return head;
}

}  // namespace p2p::wire
