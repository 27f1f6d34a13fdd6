// Packets of the render pipe read as their bytes arrive. The 32-byte head comes first and
// is checked ("1CIP", version 1, and a length no larger than what its type may carry on
// this side); the payload then grows with the bytes that came, so a peer that claims
// 16 MiB and stalls holds only what it sent. Descriptors that come with a packet's bytes
// stay with that packet. Used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ipc/ipc_packet.h"
#include "ipc/unique_fd.h"

namespace ipc {

// The longest payload of a packet, by type: what a side may receive.
struct PacketCaps {
  uint32_t bytes = 0;  // type Bytes (a message or one fragment of it)
  uint32_t other = 0;  // texts, the hello and types nobody sends
  uint32_t message = 0;  // a message joined from fragments

  uint32_t forType(uint16_t type) const { return type == Bytes ? bytes : other; }
};

// Texts of either side are JSON of a few hundred bytes; 64 KiB is more than any of them.
inline constexpr uint32_t kMaxPipeTextBytes = 64 * 1024;
// The producer reads only texts from its consumers, and no message of fragments.
inline constexpr PacketCaps kProducerCaps{kMaxPipeTextBytes, kMaxPipeTextBytes, kMaxPipeTextBytes};
// A consumer reads pictures: a packet is a fragment of at most 1 MiB, a message 16 MiB.
inline constexpr PacketCaps kConsumerCaps{static_cast<uint32_t>(kFragmentSize), kMaxPipeTextBytes, kMaxPayload};

class PacketReader {
 public:
  using Deliver = std::function<void(Packet&)>;
  enum class Status { more, ended, failed };

  explicit PacketReader(PacketCaps caps) : caps_(caps) {}

  // The next bytes of the stream and the descriptors that came with them; every packet
  // they complete goes to `deliver`. False once a head was refused: the stream is spoiled
  // and nothing more is read.
  [[nodiscard]] bool Feed(std::span<const uint8_t> bytes, std::vector<UniqueFd>& fds, const Deliver& deliver);
  // Reads what `fd` holds now (without waiting) and feeds it. `ended` at the end of the
  // stream, `failed` on an error (*error the system's code, EPROTO for a refused head).
  Status ReadAvailable(int fd, const Deliver& deliver, int* error);

  // Payload bytes held for the packet being read.
  size_t buffered() const { return packet_.payload.size(); }

 private:
  // The bytes the part being read (the head, or the payload) still needs; a read never
  // takes more, so the descriptors of a read belong to the packet it is part of.
  size_t Want() const;
  // Where the next `count` (at most Want()) bytes go.
  uint8_t* Space(size_t count);
  // `count` bytes were put there: a finished head is checked, a finished packet delivered.
  [[nodiscard]] bool Took(size_t count, std::vector<UniqueFd>& fds, const Deliver& deliver);

  PacketCaps caps_;
  uint8_t head_[kHeaderSize] = {};
  size_t headBytes_ = 0;
  bool inPayload_ = false;
  bool spoiled_ = false;
  Packet packet_;
};

}  // namespace ipc
