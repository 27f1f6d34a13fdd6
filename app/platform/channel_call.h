// One method call on a channel of the app's messenger, awaited as a coroutine.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/encodable_value.h"

namespace engine {
class BinaryMessenger;
}
namespace QCoro {
template <typename T>
class Task;
}

namespace platform {

struct ChannelReply {
  enum class Kind { Success, Error, NotImplemented };
  Kind kind = Kind::NotImplemented;
  engine::EncodableValue value;  // the result of a success
  std::string code;              // an error's code and message
  std::string message;

  bool ok() const { return kind == Kind::Success; }
};

// How long a channel call may go unanswered, from the moment it is sent.
inline constexpr std::chrono::milliseconds kChannelDeadline{30000};
// The code of the error reply a call gets when its deadline passes.
inline constexpr const char* kChannelTimeoutCode = "timeout";
// The code of the error reply a call gets when the messenger dropped it unanswered.
inline constexpr const char* kChannelGoneCode = "channel_gone";

// Sends `method` with `arguments` (may be null) on `channel`. A missing messenger or a
// channel without a handler complete with an error / NotImplemented reply; a call not
// answered within `deadline` (core::Clock) with the error kChannelTimeoutCode, and its
// late answer is dropped; a call the messenger dropped unanswered with the error
// kChannelGoneCode.
QCoro::Task<ChannelReply> invokeChannel(engine::BinaryMessenger* messenger, std::string channel, std::string method,
                                        std::unique_ptr<engine::EncodableValue> arguments,
                                        std::chrono::milliseconds deadline = kChannelDeadline);

}  // namespace platform
