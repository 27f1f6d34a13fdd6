// Whole packets written to a connected Unix stream socket (reading is packet_reader.h).
// A write never starts a packet the socket cannot take within the start limit (the
// packet is then not sent at all, so the stream stays whole), and a packet once begun is
// finished unless the peer takes nothing for the stall limit, which fails the write: the
// caller then closes the session, since the peer would find half a packet.
#pragma once

#include <sys/uio.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ipc/ipc_packet.h"
#include "ipc/unique_fd.h"

namespace ipc {

enum class WriteOutcome { written, notStarted, failed };

struct WriteLimits {
  std::chrono::milliseconds start{500};
  std::chrono::milliseconds stall{2000};
};

// Writes every byte of `parts`, with `fds` attached to the first bytes.
[[nodiscard]] WriteOutcome write_all(int fd, std::span<const iovec> parts, std::span<const int> fds,
                                     WriteLimits limits);

// The header made from `packet` with the length of `payload`, then the payload (in
// parts, written as one); refused (failed) above 16 MiB or on an invalid socket.
[[nodiscard]] WriteOutcome write_packet(int fd, const Packet& packet, std::span<const std::span<const uint8_t>> payload,
                                        std::span<const int> fds, WriteLimits limits = {});
// The packet's own payload and descriptors.
[[nodiscard]] WriteOutcome write_packet(int fd, const Packet& packet, WriteLimits limits = {});

}  // namespace ipc
