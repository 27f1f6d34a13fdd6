// One pending reply wait of a session: a filter over reply id and bytes, the
// completer of its CommandResult, which completes exactly once, and the time (on
// core::Clock's monotonic time) at which it gives up, once that runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "device/command_result.h"
#include "platform/shared_reply.h"

namespace device {

// Answers whether a reply is the awaited one. Must not throw, and must not add or
// remove waits.
using ReplyFilter = std::function<bool(int cmd, const std::vector<uint8_t>& data)>;

struct CommandCondition {
  ReplyFilter filter;
  std::shared_ptr<platform::SharedReply<CommandResult>> completer =
      std::make_shared<platform::SharedReply<CommandResult>>();
  std::optional<std::chrono::milliseconds> deadline;

  bool completed() const { return completer->ready(); }
};

}  // namespace device
