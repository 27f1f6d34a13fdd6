#include "messenger_pair.h"

#include <atomic>
#include <vector>

namespace engine::detail {
namespace {

// The reply of one delivered message, shared by every copy of the BinaryReply the
// handler got. The first answer wins; the last copy dropped unanswered sends the
// empty reply.
class ReplyState {
 public:
  ReplyState(std::shared_ptr<UiDispatcher> dispatcher, BinaryReply reply)
      : dispatcher_(std::move(dispatcher)), reply_(std::move(reply)) {}
  ~ReplyState() { Answer(nullptr, 0); }

  void Answer(const uint8_t* data, size_t size) {
    if (done_.exchange(true) || !reply_) return;
    std::vector<uint8_t> bytes(data, data + (data ? size : 0));
    dispatcher_->Post([reply = std::move(reply_), bytes = std::move(bytes)] { reply(bytes.data(), bytes.size()); });
  }

 private:
  std::shared_ptr<UiDispatcher> dispatcher_;
  BinaryReply reply_;
  std::atomic<bool> done_{false};
};

}  // namespace

MessengerEnd::MessengerEnd(std::shared_ptr<UiDispatcher> dispatcher, std::shared_ptr<HandlerTable> own,
                           std::shared_ptr<HandlerTable> peer)
    : dispatcher_(std::move(dispatcher)), own_(std::move(own)), peer_(std::move(peer)) {}

void MessengerEnd::Send(const std::string& channel, const uint8_t* message, size_t message_size,
                        BinaryReply reply) const {
  std::vector<uint8_t> bytes(message, message + (message ? message_size : 0));
  dispatcher_->Post([dispatcher = dispatcher_, peer = peer_, channel, bytes = std::move(bytes),
                     reply = std::move(reply)]() mutable {
    auto it = peer->handlers.find(channel);
    if (it == peer->handlers.end()) {
      if (reply) reply(nullptr, 0);
      return;
    }
    // Keep the handler alive even if it replaces itself while running.
    std::shared_ptr<BinaryMessageHandler> handler = it->second;
    auto state = std::make_shared<ReplyState>(dispatcher, std::move(reply));
    (*handler)(bytes.data(), bytes.size(),
               [state](const uint8_t* data, size_t size) { state->Answer(data, size); });
  });
}

void MessengerEnd::SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) {
  if (handler) {
    own_->handlers[channel] = std::make_shared<BinaryMessageHandler>(std::move(handler));
  } else {
    own_->handlers.erase(channel);
  }
}

MessengerPair::MessengerPair(std::shared_ptr<UiDispatcher> dispatcher)
    : native_handlers_(std::make_shared<HandlerTable>()),
      app_handlers_(std::make_shared<HandlerTable>()),
      native_(dispatcher, native_handlers_, app_handlers_),
      app_(dispatcher, app_handlers_, native_handlers_) {}

void MessengerPair::ClearHandlers() {
  // Move out first: a handler's destruction may touch the tables again.
  auto native = std::move(native_handlers_->handlers);
  auto app = std::move(app_handlers_->handlers);
  native_handlers_->handlers.clear();
  app_handlers_->handlers.clear();
}

}  // namespace engine::detail
