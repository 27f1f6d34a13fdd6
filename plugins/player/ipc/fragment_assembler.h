// Joins the fragments of a binary message (type Bytes with the Fragmented flag)
// back into one packet: a first fragment starts it, the last one ends it. A
// fragment that comes while no message is being joined is dropped, and so is a
// message that would grow past its limit (16 MiB, or less where the side reads no
// pictures). The buffer is reused between messages.
#pragma once

#include <optional>
#include <vector>

#include "ipc/ipc_packet.h"

namespace ipc {

class FragmentAssembler {
 public:
  static bool IsFragment(const Packet& packet) { return packet.type == Bytes && (packet.flags & Fragmented) != 0; }

  explicit FragmentAssembler(size_t max_message = kMaxPayload) : maxMessage_(max_message) {}

  // The whole message when `fragment` ends one (type Bytes, flags 0, the last
  // fragment's session id and value); none otherwise.
  std::optional<Packet> Add(const Packet& fragment);
  // Hands a message's buffer back for the next one.
  void Recycle(Packet&& whole);
  bool assembling() const { return assembling_; }

 private:
  size_t maxMessage_;
  std::vector<uint8_t> buffer_;
  bool assembling_ = false;
};

}  // namespace ipc
