// A MethodResult that records its answer, the thread it came on and how often.
#pragma once

#include <QThread>
#include <atomic>
#include <string>

#include "engine/method_result.h"

namespace engine {

class RecordingResult : public MethodResult {
 public:
  enum class Kind { none, success, error, notImplemented };
  Kind kind = Kind::none;
  EncodableValue value;  // result, or error details
  std::string code;
  std::string message;
  std::atomic<int> answers{0};
  QThread* thread = nullptr;

 protected:
  void SuccessInternal(const EncodableValue& result) override {
    Record(Kind::success);
    value = result;
  }
  void ErrorInternal(const std::string& c, const std::string& m, const EncodableValue& d) override {
    Record(Kind::error);
    code = c;
    message = m;
    value = d;
  }
  void NotImplementedInternal() override { Record(Kind::notImplemented); }

 private:
  void Record(Kind k) {
    kind = k;
    thread = QThread::currentThread();
    ++answers;
  }
};

// Forwards to a RecordingResult owned elsewhere, so a test can hand the channel a
// unique_ptr and still look at the answer.
class ForwardingResult : public MethodResult {
 public:
  explicit ForwardingResult(RecordingResult* target) : target_(target) {}

 protected:
  void SuccessInternal(const EncodableValue& r) override { target_->Success(r); }
  void ErrorInternal(const std::string& c, const std::string& m, const EncodableValue& d) override {
    target_->Error(c, m, d);
  }
  void NotImplementedInternal() override { target_->NotImplemented(); }

 private:
  RecordingResult* target_;
};

}  // namespace engine
