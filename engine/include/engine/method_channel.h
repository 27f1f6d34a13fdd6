// A named channel of method calls over a BinaryMessenger, with the standard method codec.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/codec.h"

namespace engine {

using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

class MethodChannel {
 public:
  MethodChannel(BinaryMessenger* messenger, std::string name);

  // Sends a call; `result` (may be null) is answered on the UI thread once the other
  // side replies. Callable from any thread.
  void InvokeMethod(const std::string& method, std::unique_ptr<EncodableValue> arguments,
                    std::unique_ptr<MethodResult> result = nullptr) const;

  // Handles incoming calls on the UI thread. The handler owns the result and may
  // answer it later, from any thread. A result destroyed unanswered replies
  // NotImplemented. An undecodable call is answered with the error "decode_error".
  // An empty handler unregisters.
  void SetMethodCallHandler(MethodCallHandler handler) const;

  const std::string& name() const { return name_; }

 private:
  BinaryMessenger* messenger_;
  std::string name_;
};

}  // namespace engine
