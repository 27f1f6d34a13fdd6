#include "engine/event_stream.h"

#include "engine/method_channel.h"

namespace engine {
namespace {

// Sorts a decoded envelope into event, error or (for an empty message) end of stream.
class EventDispatch : public MethodResult {
 public:
  EventDispatch(const EventStream::OnEvent& on_event, const EventStream::OnError& on_error,
                const EventStream::OnDone& on_done)
      : on_event_(on_event), on_error_(on_error), on_done_(on_done) {}

 protected:
  void SuccessInternal(const EncodableValue& event) override {
    if (on_event_) on_event_(event);
  }
  void ErrorInternal(const std::string& code, const std::string& message, const EncodableValue& details) override {
    if (on_error_) on_error_(MethodError{code, message, details});
  }
  void NotImplementedInternal() override {
    if (on_done_) on_done_();
  }

 private:
  const EventStream::OnEvent& on_event_;
  const EventStream::OnError& on_error_;
  const EventStream::OnDone& on_done_;
};

}  // namespace

EventStream::EventStream(BinaryMessenger* messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)), generation_(std::make_shared<uint64_t>(0)) {}

EventStream::~EventStream() {
  if (listening_) Cancel();
  ++*generation_;
}

void EventStream::Listen(const EncodableValue& arguments, OnEvent on_event, OnError on_error, OnDone on_done,
                         OnError on_listen_error) {
  const uint64_t generation = ++*generation_;
  listening_ = true;
  auto current = [counter = generation_, generation] { return *counter == generation; };

  messenger_->SetMessageHandler(
      name_, [this, current, on_event = std::move(on_event), on_error = std::move(on_error),
              on_done = std::move(on_done)](const uint8_t* message, size_t size, BinaryReply) {
        if (!current()) return;
        if (size == 0) listening_ = false;
        EventDispatch dispatch(on_event, on_error, on_done);
        StandardMethodCodec::GetInstance().DecodeAndProcessResponseEnvelope(message, size, &dispatch);
      });

  // A refused listen, or one nobody handles, ends the listening.
  auto refused = std::make_shared<OnError>(
      [this, current, on_listen_error = std::move(on_listen_error)](const MethodError& error) {
        if (!current()) return;
        listening_ = false;
        if (on_listen_error) on_listen_error(error);
      });
  auto listen_result = std::make_unique<MethodResultFunctions>(
      nullptr,
      [refused](const std::string& code, const std::string& text, const EncodableValue& details) {
        (*refused)(MethodError{code, text, details});
      },
      [refused] { (*refused)(MethodError{"not_implemented", "No handler listens on this channel", {}}); });
  MethodChannel(messenger_, name_)
      .InvokeMethod("listen", std::make_unique<EncodableValue>(arguments), std::move(listen_result));
}

void EventStream::Cancel(const EncodableValue& arguments) {
  ++*generation_;
  listening_ = false;
  messenger_->SetMessageHandler(name_, nullptr);
  MethodChannel(messenger_, name_).InvokeMethod("cancel", std::make_unique<EncodableValue>(arguments));
}

}  // namespace engine
