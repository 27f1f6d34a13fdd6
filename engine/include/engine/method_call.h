#pragma once

#include <memory>
#include <string>

#include "engine/encodable_value.h"

namespace engine {

class MethodCall {
 public:
  MethodCall(std::string method, std::unique_ptr<EncodableValue> arguments)
      : method_(std::move(method)), arguments_(arguments ? std::move(arguments) : std::make_unique<EncodableValue>()) {}
  const std::string& method_name() const { return method_; }
  // Never null; a call without arguments carries a null value.
  const EncodableValue* arguments() const { return arguments_.get(); }

 private:
  std::string method_;
  std::unique_ptr<EncodableValue> arguments_;
};

}  // namespace engine
