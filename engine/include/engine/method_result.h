// The answer to one method call: exactly one of Success, Error or NotImplemented.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "engine/encodable_value.h"

namespace engine {

class MethodResult {
 public:
  virtual ~MethodResult() = default;
  // Only the first answer counts; later ones are ignored. Callable from any thread.
  void Success(const EncodableValue& result = EncodableValue());
  void Error(const std::string& code, const std::string& message = "", const EncodableValue& details = EncodableValue());
  void NotImplemented();
  bool answered() const { return answered_.load(); }

 protected:
  virtual void SuccessInternal(const EncodableValue& result) = 0;
  virtual void ErrorInternal(const std::string& code, const std::string& message, const EncodableValue& details) = 0;
  virtual void NotImplementedInternal() = 0;

 private:
  std::atomic<bool> answered_{false};
};

// A result that forwards to callbacks; used by callers of InvokeMethod and by tests.
class MethodResultFunctions : public MethodResult {
 public:
  using OnSuccess = std::function<void(const EncodableValue&)>;
  using OnError = std::function<void(const std::string&, const std::string&, const EncodableValue&)>;
  using OnNotImplemented = std::function<void()>;
  MethodResultFunctions(OnSuccess s, OnError e, OnNotImplemented n)
      : s_(std::move(s)), e_(std::move(e)), n_(std::move(n)) {}

 protected:
  void SuccessInternal(const EncodableValue& r) override { if (s_) s_(r); }
  void ErrorInternal(const std::string& c, const std::string& m, const EncodableValue& d) override { if (e_) e_(c, m, d); }
  void NotImplementedInternal() override { if (n_) n_(); }

 private:
  OnSuccess s_;
  OnError e_;
  OnNotImplemented n_;
};

}  // namespace engine
