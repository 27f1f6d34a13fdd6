/*
 * Translates between a Packet's header fields and their 32 bytes on the wire. Both directions use
 * the same fixed offsets, so a change to one must be made in the other.
 */
#include "ipc/ipc_packet.h"

#include "ipc/byte_order.h"

namespace ipc {

namespace {

}  // namespace

std::array<uint8_t, kHeaderSize> EncodeHeader(const Packet& packet, uint32_t length) {
  std::array<uint8_t, kHeaderSize> header{};
  PutLittleEndian<uint32_t>(&header[0], kPacketMagic);
  PutLittleEndian<uint16_t>(&header[4], kPacketVersion);
  PutLittleEndian<uint16_t>(&header[6], packet.type);
  PutLittleEndian<uint32_t>(&header[8], packet.flags);
  PutLittleEndian<uint64_t>(&header[12], packet.sessionId);
  PutLittleEndian<uint64_t>(&header[20], packet.value);
  // Four bytes at offset 28 end exactly at 32, the header size.
  PutLittleEndian<uint32_t>(&header[28], length);
  return header;
}

// Needs 32 readable bytes. The fields are overwritten even when the result is false, and a length
// of exactly 16 MiB still passes.
bool DecodeHeader(const uint8_t* bytes, Packet* packet) {
  packet->magic = GetLittleEndian<uint32_t>(&bytes[0]);
  packet->version = GetLittleEndian<uint16_t>(&bytes[4]);
  packet->type = GetLittleEndian<uint16_t>(&bytes[6]);
  packet->flags = GetLittleEndian<uint32_t>(&bytes[8]);
  packet->sessionId = GetLittleEndian<uint64_t>(&bytes[12]);
  packet->value = GetLittleEndian<uint64_t>(&bytes[20]);
  packet->length = GetLittleEndian<uint32_t>(&bytes[28]);
  return packet->magic == kPacketMagic && packet->version == kPacketVersion && packet->length <= kMaxPayload;
}

}  // namespace ipc
