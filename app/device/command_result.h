// What a wait for a device reply yields: whether a reply came, its reply id, its
// bytes and the NVR channel it came from; readable as a name-to-value map.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/reply_map.h"

namespace device {

struct CommandResult {
  bool isSuccess = false;
  int cmd = 0;
  std::optional<std::vector<uint8_t>> data;
  int NvrChn = -1;

  // The result of a wait that ran out of time (or of a write that was refused).
  static CommandResult unsuccessful() { return {}; }

  // The reply's statements: name=value pairs, each ended by ";", names possibly
  // preceded by "var ", values possibly quoted, each statement in UTF-8 or GBK.
  // A statement that cannot be read is skipped; the rest of the reply still counts.
  ReplyMap getMap() const;

  // One statement's bytes as text: UTF-8 when they pass the UTF-8 check, else GBK.
  std::string getString2(std::span<const uint8_t> bytes) const;
};

}  // namespace device
