// App-logic side of an event channel: listen with an argument, receive events on
// the UI thread, cancel.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/codec.h"

namespace engine {

class EventStream {
 public:
  using OnEvent = std::function<void(const EncodableValue& event)>;
  using OnError = std::function<void(const MethodError& error)>;
  using OnDone = std::function<void()>;

  EventStream(BinaryMessenger* messenger, std::string name);
  ~EventStream();  // cancels when still listening

  // Registers the event handler and sends "listen" with `arguments`. `onListenError`
  // is told when the native side refuses the listen.
  void Listen(const EncodableValue& arguments, OnEvent on_event, OnError on_error = nullptr,
              OnDone on_done = nullptr, OnError on_listen_error = nullptr);
  // Sends "cancel" with `arguments` and stops delivering events.
  void Cancel(const EncodableValue& arguments = EncodableValue());
  bool listening() const { return listening_; }

 private:
  BinaryMessenger* messenger_;
  std::string name_;
  bool listening_ = false;
  // Bumped by every Listen, Cancel and the destructor; callbacks of an older
  // listen see the change and stay silent.
  std::shared_ptr<uint64_t> generation_;
};

}  // namespace engine
