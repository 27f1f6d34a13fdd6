/*
 * Collects fragment payloads in one buffer and moves that buffer out with the finished packet, so
 * the next message allocates anew unless Recycle brought a buffer back.
 */
#include "ipc/fragment_assembler.h"

namespace ipc {

std::optional<Packet> FragmentAssembler::Add(const Packet& fragment) {
  if ((fragment.flags & FragmentFirst) != 0) {
    // A first fragment drops whatever an unfinished message had gathered.
    buffer_.clear();
    assembling_ = true;
  }
  if (!assembling_) return std::nullopt;  // a stray fragment
  if (buffer_.size() + fragment.payload.size() > maxMessage_) {
    // After this the rest of the oversized message counts as stray, until a new first fragment.
    buffer_.clear();
    assembling_ = false;
    return std::nullopt;
  }
  buffer_.insert(buffer_.end(), fragment.payload.begin(), fragment.payload.end());
  if ((fragment.flags & FragmentLast) == 0) return std::nullopt;
  Packet whole;
  whole.type = Bytes;
  whole.flags = 0;
  whole.sessionId = fragment.sessionId;
  whole.value = fragment.value;
  whole.payload.swap(buffer_);
  whole.length = static_cast<uint32_t>(whole.payload.size());
  assembling_ = false;
  return whole;
}

void FragmentAssembler::Recycle(Packet&& whole) {
  if (buffer_.capacity() < whole.payload.capacity()) buffer_.swap(whole.payload);
  buffer_.clear();
}

}  // namespace ipc
