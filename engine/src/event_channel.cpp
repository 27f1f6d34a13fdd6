#include "engine/event_channel.h"

#include <atomic>
#include <mutex>

namespace engine {
namespace {

// Which listen is current: every listen and cancel starts a new generation, and a
// sink only sends while its generation is the current one.
struct StreamState {
  std::mutex mutex;
  uint64_t generation = 0;
  bool listening = false;
};

class ChannelEventSink : public EventSink {
 public:
  ChannelEventSink(BinaryMessenger* messenger, std::string channel, std::shared_ptr<StreamState> state,
                   uint64_t generation)
      : messenger_(messenger), channel_(std::move(channel)), state_(std::move(state)), generation_(generation) {}

  void Success(const EncodableValue& event) override {
    SendIfCurrent(StandardMethodCodec::GetInstance().EncodeSuccessEnvelope(&event), false);
  }
  void Error(const std::string& code, const std::string& message, const EncodableValue& details) override {
    SendIfCurrent(StandardMethodCodec::GetInstance().EncodeErrorEnvelope(code, message, &details), false);
  }
  void EndOfStream() override { SendIfCurrent({}, true); }

 private:
  void SendIfCurrent(const ByteBuffer& bytes, bool last) {
    std::lock_guard lock(state_->mutex);
    if (ended_ || state_->generation != generation_) return;
    ended_ = last;
    // Sent under the lock so that a cancel cannot slip in between check and send.
    messenger_->Send(channel_, bytes.data(), bytes.size());
  }

  BinaryMessenger* messenger_;
  std::string channel_;
  std::shared_ptr<StreamState> state_;
  uint64_t generation_;
  bool ended_ = false;
};

void ReplyEnvelope(const BinaryReply& reply, const std::unique_ptr<StreamHandlerError>& error) {
  const auto& codec = StandardMethodCodec::GetInstance();
  ByteBuffer bytes = error ? codec.EncodeErrorEnvelope(error->code, error->message, &error->details)
                           : codec.EncodeSuccessEnvelope();
  reply(bytes.data(), bytes.size());
}

void ReplyError(const BinaryReply& reply, const std::string& code, const std::string& message) {
  ByteBuffer bytes = StandardMethodCodec::GetInstance().EncodeErrorEnvelope(code, message);
  reply(bytes.data(), bytes.size());
}

// Starts a new generation; returns it.
uint64_t NextGeneration(StreamState& state, bool listening) {
  std::lock_guard lock(state.mutex);
  state.listening = listening;
  return ++state.generation;
}

}  // namespace

EventChannel::EventChannel(BinaryMessenger* messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

void EventChannel::SetStreamHandler(std::unique_ptr<StreamHandler> handler) const {
  if (!handler) {
    messenger_->SetMessageHandler(name_, nullptr);
    return;
  }
  auto state = std::make_shared<StreamState>();
  std::shared_ptr<StreamHandler> shared_handler(std::move(handler));
  messenger_->SetMessageHandler(
      name_, [messenger = messenger_, name = name_, state, shared_handler](const uint8_t* message, size_t size,
                                                                            BinaryReply reply) {
        std::unique_ptr<MethodCall> call = StandardMethodCodec::GetInstance().DecodeMethodCall(message, size);
        if (!call) {
          ReplyError(reply, "decode_error", "Cannot decode the method call");
          return;
        }
        bool was_listening = false;
        {
          std::lock_guard lock(state->mutex);
          was_listening = state->listening;
        }
        if (call->method_name() == "listen") {
          // A new listen replaces the current one: its sink goes quiet first.
          if (was_listening) {
            NextGeneration(*state, false);
            shared_handler->OnCancel(nullptr);
          }
          uint64_t generation = NextGeneration(*state, true);
          auto sink = std::make_unique<ChannelEventSink>(messenger, name, state, generation);
          std::unique_ptr<StreamHandlerError> error = shared_handler->OnListen(call->arguments(), std::move(sink));
          if (error) NextGeneration(*state, false);
          ReplyEnvelope(reply, error);
        } else if (call->method_name() == "cancel") {
          if (!was_listening) {
            ReplyError(reply, "error", "No active stream to cancel");
            return;
          }
          NextGeneration(*state, false);
          ReplyEnvelope(reply, shared_handler->OnCancel(call->arguments()));
        } else {
          reply(nullptr, 0);
        }
      });
}

}  // namespace engine
