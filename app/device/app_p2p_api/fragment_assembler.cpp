#include "device/app_p2p_api/fragment_assembler.h"

#include <limits>

namespace device {

FragmentAssembler::Outcome FragmentAssembler::broken(int64_t handle) {
  pending_.erase(handle);
  return {Status::Broken, {}};
}

FragmentAssembler::Outcome FragmentAssembler::add(int64_t handle, std::span<const uint8_t> fragment) {
  if (fragment.size() < kHeaderSize) return broken(handle);
  const int count = fragment[kCountOffset];
  const int number = fragment[kNumberOffset];
  if (count == 0 || number == 0) return broken(handle);
  if (number > count) return {Status::Ignored, {}};
  if (fragment.size() > maxReplySize_) return broken(handle);

  if (count == 1) return {Status::Complete, std::vector<uint8_t>(fragment.begin(), fragment.end())};

  if (number == 1) {
    Sequence& sequence = pending_[handle];  // a new first fragment replaces an unfinished reply
    sequence.count = count;
    sequence.next = 2;
    sequence.bytes.assign(fragment.begin(), fragment.end());
    return {Status::Pending, {}};
  }

  const auto it = pending_.find(handle);
  if (it == pending_.end() || it->second.count != count || it->second.next != number) return broken(handle);
  Sequence& sequence = it->second;
  const auto payload = fragment.subspan(kHeaderSize);
  if (sequence.bytes.size() + payload.size() > maxReplySize_) return broken(handle);
  sequence.bytes.insert(sequence.bytes.end(), payload.begin(), payload.end());
  if (number < count) {
    ++sequence.next;
    return {Status::Pending, {}};
  }
  Outcome done{Status::Complete, std::move(sequence.bytes)};
  pending_.erase(it);
  return done;
}

std::optional<FragmentAssembler::Answer> FragmentAssembler::answerOf(std::vector<uint8_t> reply) {
  if (reply.size() < kHeaderSize) return std::nullopt;
  const uint32_t id = static_cast<uint32_t>(reply[0]) | static_cast<uint32_t>(reply[1]) << 8 |
                      static_cast<uint32_t>(reply[2]) << 16 | static_cast<uint32_t>(reply[3]) << 24;
  if (id > static_cast<uint32_t>(std::numeric_limits<int>::max())) return std::nullopt;
  reply.erase(reply.begin(), reply.begin() + kHeaderSize);
  return Answer{static_cast<int>(id), std::move(reply)};
}

}  // namespace device
