// One method call on a channel of the app's messenger, awaited as a coroutine.
#pragma once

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

// Sends `method` with `arguments` (may be null) on `channel`. A missing messenger or a
// channel without a handler complete with an error / NotImplemented reply.
QCoro::Task<ChannelReply> invokeChannel(engine::BinaryMessenger* messenger, std::string channel, std::string method,
                                        std::unique_ptr<engine::EncodableValue> arguments);

}  // namespace platform
