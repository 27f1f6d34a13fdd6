// Fuzz target: the command channel's framing as a device (or anything posing as one)
// may send it — the stream reader fed in arbitrary pieces, login payloads and 0x711C
// fragment heads. Bad input must fail cleanly, never crash or over-read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "p2p/command_wire.h"

int p2p_command_wire_fuzz_input(const uint8_t* data, size_t size) {
  namespace wire = p2p::wire;
  if (size == 0) return 0;

  // The first byte picks the piece size, so messages arrive cut at every place.
  const size_t piece = 1 + data[0] % 64;
  wire::CommandReader reader;
  for (size_t at = 1; at < size && !reader.failed(); at += piece) {
    reader.feed(data + at, std::min(piece, size - at));
    while (auto message = reader.next()) {
      std::string user, password;
      wire::decodeLogin(message->payload, user, password);
      if (message->id == wire::kReplyFragment) {
        if (auto head = wire::readFragmentHead(message->payload)) {
          // A head that reads must describe a piece that lies inside the payload.
          if (wire::kFragmentHeadSize + head->length > message->payload.size()) __builtin_trap();
        }
      }
    }
  }

  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  std::string user, password;
  wire::decodeLogin(whole, user, password);
  wire::readFragmentHead(whole);
  return 0;
}

FuzzSmokePlan commandWireSmokePlan();
CORVANE_FUZZ_TARGET(p2p_command_wire_fuzz, commandWireSmokePlan())
