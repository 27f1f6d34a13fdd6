/*
 * Keeps the runner's handlers in its own table and registers a forwarding callback with the engine
 * for each channel, while outgoing messages pass straight through. The engine's messenger is not
 * owned and must outlive this object, whose destructor still calls it.
 */
#include "desktop_binary_messenger.h"

namespace runner {

DesktopBinaryMessenger::DesktopBinaryMessenger(engine::BinaryMessenger* engine_messenger)
    : engine_messenger_(engine_messenger) {}

DesktopBinaryMessenger::~DesktopBinaryMessenger() {
  // The registered callbacks capture this object, so each is withdrawn before the table goes.
  for (const auto& [channel, handler] : handlers_) engine_messenger_->SetMessageHandler(channel, nullptr);
}

void DesktopBinaryMessenger::Send(const std::string& channel, const uint8_t* message, size_t message_size,
                                  engine::BinaryReply reply) const {
  engine_messenger_->Send(channel, message, message_size, std::move(reply));
}

void DesktopBinaryMessenger::SetMessageHandler(const std::string& channel, engine::BinaryMessageHandler handler) {
  if (!handler) {
    handlers_.erase(channel);
    engine_messenger_->SetMessageHandler(channel, nullptr);
    return;
  }
  // The table is filled before the engine learns of the callback, so a message delivered at once
  // finds its handler.
  handlers_[channel] = std::move(handler);
  engine_messenger_->SetMessageHandler(channel, [this, channel](const uint8_t* message, size_t size,
                                                                engine::BinaryReply reply) {
    DispatchIncomingMessage(channel, message, size, std::move(reply));
  });
}

void DesktopBinaryMessenger::DispatchIncomingMessage(const std::string& channel, const uint8_t* message,
                                                     size_t size, engine::BinaryReply reply) {
  const auto it = handlers_.find(channel);
  if (it == handlers_.end()) {
    // The sender may not want a reply, in which case the callback is empty.
    if (reply) reply(nullptr, 0);
    return;
  }
  it->second(message, size, std::move(reply));
}

}  // namespace runner
