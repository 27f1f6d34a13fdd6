// Native side of an event channel: the app logic listens (and cancels) with an
// argument; the native side sends events through a sink.
#pragma once

#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/codec.h"

namespace engine {

// Sends events to the listening app logic. Usable from any thread; events sent
// after the stream was cancelled (or after a new listen replaced this sink) are
// dropped.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void Success(const EncodableValue& event = EncodableValue()) = 0;
  virtual void Error(const std::string& code, const std::string& message = "",
                     const EncodableValue& details = EncodableValue()) = 0;
  virtual void EndOfStream() = 0;
};

struct StreamHandlerError {
  std::string code;
  std::string message;
  EncodableValue details;
};

class StreamHandler {
 public:
  virtual ~StreamHandler() = default;
  // Null return means success.
  virtual std::unique_ptr<StreamHandlerError> OnListen(const EncodableValue* arguments,
                                                       std::unique_ptr<EventSink> events) = 0;
  virtual std::unique_ptr<StreamHandlerError> OnCancel(const EncodableValue* arguments) = 0;
};

// A StreamHandler from two functions.
class StreamHandlerFunctions : public StreamHandler {
 public:
  using Listen = std::function<std::unique_ptr<StreamHandlerError>(const EncodableValue*, std::unique_ptr<EventSink>)>;
  using Cancel = std::function<std::unique_ptr<StreamHandlerError>(const EncodableValue*)>;
  StreamHandlerFunctions(Listen l, Cancel c) : listen_(std::move(l)), cancel_(std::move(c)) {}
  std::unique_ptr<StreamHandlerError> OnListen(const EncodableValue* a, std::unique_ptr<EventSink> e) override {
    return listen_ ? listen_(a, std::move(e)) : nullptr;
  }
  std::unique_ptr<StreamHandlerError> OnCancel(const EncodableValue* a) override {
    return cancel_ ? cancel_(a) : nullptr;
  }

 private:
  Listen listen_;
  Cancel cancel_;
};

// Protocol: the app logic sends the method calls "listen" and "cancel" (with its
// argument) on the channel; the native side answers each with a success or error
// envelope, and sends each event as a success or error envelope on the same channel
// name; end of stream is an empty message.
class EventChannel {
 public:
  EventChannel(BinaryMessenger* messenger, std::string name);
  // Takes ownership; null unregisters. UI thread only.
  void SetStreamHandler(std::unique_ptr<StreamHandler> handler) const;
  const std::string& name() const { return name_; }

 private:
  BinaryMessenger* messenger_;
  std::string name_;
};

}  // namespace engine
