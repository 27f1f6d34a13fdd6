#include "fake_player_channel.h"

#include "engine/method_channel.h"

namespace testsupport {

namespace {
constexpr const char* kChannel = "app_player_desktop";
}

FakePlayerChannel::FakePlayerChannel(engine::BinaryMessenger* nativeMessenger) : messenger_(nativeMessenger) {
  engine::MethodChannel(messenger_, kChannel)
      .SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        const engine::EncodableValue* arguments = call.arguments();
        calls_.push_back(Call{call.method_name(), arguments ? *arguments : engine::EncodableValue()});
        auto it = answers_.find(call.method_name());
        if (it == answers_.end()) {
          result->Success(engine::EncodableValue());
          return;
        }
        switch (it->second.kind) {
          case Answer::Kind::value:
            result->Success(it->second.value);
            break;
          case Answer::Kind::error:
            result->Error(it->second.code, it->second.message);
            break;
          case Answer::Kind::notImplemented:
            result->NotImplemented();
            break;
        }
      });
}

FakePlayerChannel::~FakePlayerChannel() { engine::MethodChannel(messenger_, kChannel).SetMethodCallHandler(nullptr); }

void FakePlayerChannel::answer(const std::string& method, engine::EncodableValue value) {
  answers_[method] = Answer{Answer::Kind::value, std::move(value), {}, {}};
}

void FakePlayerChannel::fail(const std::string& method, std::string code, std::string message) {
  answers_[method] = Answer{Answer::Kind::error, {}, std::move(code), std::move(message)};
}

void FakePlayerChannel::leaveUnanswered(const std::string& method) {
  answers_[method] = Answer{Answer::Kind::notImplemented, {}, {}, {}};
}

std::vector<FakePlayerChannel::Call> FakePlayerChannel::callsOf(const std::string& method) const {
  std::vector<Call> found;
  for (const Call& call : calls_) {
    if (call.method == method) found.push_back(call);
  }
  return found;
}

}  // namespace testsupport
