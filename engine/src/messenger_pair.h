// The two ends of the engine's channels: a message sent on one end is handled by
// the handler registered for that channel on the other end, on the UI thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "ui_dispatcher.h"

namespace engine::detail {

struct HandlerTable {
  std::map<std::string, std::shared_ptr<BinaryMessageHandler>> handlers;
};

class MessengerEnd : public BinaryMessenger {
 public:
  MessengerEnd(std::shared_ptr<UiDispatcher> dispatcher, std::shared_ptr<HandlerTable> own,
               std::shared_ptr<HandlerTable> peer);
  void Send(const std::string& channel, const uint8_t* message, size_t message_size,
            BinaryReply reply = nullptr) const override;
  void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) override;

 private:
  std::shared_ptr<UiDispatcher> dispatcher_;
  std::shared_ptr<HandlerTable> own_;
  std::shared_ptr<HandlerTable> peer_;
};

class MessengerPair {
 public:
  explicit MessengerPair(std::shared_ptr<UiDispatcher> dispatcher);
  BinaryMessenger* native() { return &native_; }
  BinaryMessenger* app() { return &app_; }
  // Drops every handler (engine shutdown). UI thread.
  void ClearHandlers();

 private:
  std::shared_ptr<HandlerTable> native_handlers_;
  std::shared_ptr<HandlerTable> app_handlers_;
  MessengerEnd native_;
  MessengerEnd app_;
};

}  // namespace engine::detail
