// Byte messages on named channels between the native side (runner and plugins)
// and the app logic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// Called with the reply bytes; an empty reply (size 0) means "no handler" /
// not implemented. Always called on the UI thread, at most once.
using BinaryReply = std::function<void(const uint8_t* reply, size_t reply_size)>;

// Handles one incoming message. `reply` may be called from any thread, once; the
// reply reaches the sender on the UI thread. Dropping it without calling sends the
// empty reply.
using BinaryMessageHandler = std::function<void(const uint8_t* message, size_t message_size, BinaryReply reply)>;

class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;
  // Callable from any thread; the message is handled on the UI thread, in order of
  // sending for messages from one thread. A message to a channel without handler
  // gets the empty reply.
  virtual void Send(const std::string& channel, const uint8_t* message, size_t message_size,
                    BinaryReply reply = nullptr) const = 0;
  // An empty handler removes the channel's handler. UI thread only.
  virtual void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace engine
