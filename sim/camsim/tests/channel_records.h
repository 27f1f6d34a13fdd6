// Reading a simulated device's media channel in the simulator tests: the bytes until
// the channel goes quiet, and the records they hold.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "command_client.h"

namespace camsim::test {

// Bytes of a channel until it stays quiet for quietMs (or `until` says stop).
std::vector<uint8_t> readChannel(CommandClient& client, int channel, int quietMs,
                                 const std::function<bool(const std::vector<uint8_t>&)>& until = nullptr);

uint32_t le32(const std::vector<uint8_t>& bytes, size_t at);

struct Record {
  uint8_t type;
  uint32_t frameNumber;
  uint32_t length;
  uint8_t channel;  // the head's channel byte
};

// The records of the bytes, which must be whole.
std::vector<Record> records(const std::vector<uint8_t>& bytes);

// True once the bytes end with the end marker (a head of type 0xFF).
bool endsWithMarker(const std::vector<uint8_t>& bytes);

}  // namespace camsim::test
