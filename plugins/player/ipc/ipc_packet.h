// The packets of the render pipe's transport: a 32-byte little-endian header
// beginning "1CIP" and an opaque payload of at most 16 MiB. Messages above 1 MiB
// travel as fragments of 1 MiB. Here a packet may also carry file descriptors
// (the ancillary data of a Unix socket): the producer hands its shared picture
// buffers over that way, once per buffer set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ipc/unique_fd.h"

namespace ipc {

inline constexpr uint32_t kPacketMagic = 0x50494331;  // "1CIP"
inline constexpr uint16_t kPacketVersion = 1;
inline constexpr size_t kHeaderSize = 32;
inline constexpr uint32_t kMaxPayload = 16u * 1024 * 1024;
inline constexpr size_t kFragmentSize = 1024 * 1024;
// Descriptors taken from one packet; more are closed unread.
inline constexpr size_t kMaxPacketFds = 4;

enum PacketType : uint16_t { SessionHello = 1, TextUtf8 = 2, Bytes = 3, ClientText = 5 };
enum FragmentFlags : uint32_t { FragmentFirst = 1, FragmentLast = 2, Fragmented = 4 };
// States of a session.
enum SessionState : int32_t { Closed = 0, Connected = 2, Failed = 3 };

struct Packet {
  uint32_t magic = kPacketMagic;
  uint16_t version = kPacketVersion;
  uint16_t type = 0;
  uint32_t flags = 0;
  uint64_t sessionId = 0;
  uint64_t value = 0;
  uint32_t length = 0;
  std::vector<uint8_t> payload;
  std::vector<UniqueFd> fds;  // received with the packet, or to be sent with it
};

// The snapshot of a session handed to every handler. The picture is the one the
// session's user stored (set_frame): width × height 4-byte pixels, rows packed,
// shared so that a texture can keep reading it while a newer one is stored.
struct SessionInfo {
  uint64_t sessionId = 0;
  std::shared_ptr<const std::vector<uint8_t>> frame;
  uint64_t frameBytes = 0;
  uint32_t frameWidth = 0;
  uint32_t frameHeight = 0;
};

// The header as it goes on the wire: "1CIP", version 1, the packet's type, flags,
// session id and value, and `length` (the payload's size), whatever the packet's
// magic, version and length hold.
std::array<uint8_t, kHeaderSize> EncodeHeader(const Packet& packet, uint32_t length);
// Fills the packet's header fields; false unless the magic is "1CIP", the version 1
// and the length at most 16 MiB.
[[nodiscard]] bool DecodeHeader(const uint8_t* bytes, Packet* packet);

}  // namespace ipc
