// Reply bytes for the device tests: texts as bytes, and fragmented command replies as
// the P2P plugin delivers them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/app_p2p_api/fragment_assembler.h"

namespace device {

inline std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A fragment: a 28-byte head with count at byte 16 and number at byte 20, then `piece`.
inline std::vector<uint8_t> fragment(int count, int number, const std::string& piece) {
  std::string bytes(FragmentAssembler::kHeaderSize, '\0');
  bytes[0] = '\xAA';  // something in the head that the whole reply keeps
  bytes[FragmentAssembler::kCountOffset] = static_cast<char>(count);
  bytes[FragmentAssembler::kNumberOffset] = static_cast<char>(number);
  bytes += piece;
  return {bytes.begin(), bytes.end()};
}

// What follows the head of a (reassembled) reply.
inline std::string payloadOf(const std::vector<uint8_t>& reply) {
  return std::string(reply.begin() + FragmentAssembler::kHeaderSize, reply.end());
}

}  // namespace device
