/*
 * Each incoming call is recorded first, then either parked, if its method is on hold, or answered
 * at once from the table. The table keeps one answer per method: setting another replaces it, and
 * using it does not consume it. Held calls store only their pending result, so they get whatever
 * the table says at release, not what it said on arrival.
 */
#include "fake_player_channel.h"

#include "engine/method_channel.h"
#include "engine/method_result.h"

namespace testsupport {

namespace {
constexpr const char* kChannel = "app_player_desktop";
}

FakePlayerChannel::FakePlayerChannel(engine::BinaryMessenger* nativeMessenger) : messenger_(nativeMessenger) {
  engine::MethodChannel(messenger_, kChannel)
      .SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        const engine::EncodableValue* arguments = call.arguments();
        // A call without arguments is recorded with an empty value, so tests need no null check.
        calls_.push_back(Call{call.method_name(), arguments ? *arguments : engine::EncodableValue()});
        if (holding_.count(call.method_name())) {
          held_[call.method_name()].push_back(std::move(result));
          return;
        }
        reply(call.method_name(), *result);
      });
}

void FakePlayerChannel::reply(const std::string& method, engine::MethodResult& result) const {
  auto it = answers_.find(method);
  if (it == answers_.end()) {
    result.Success(engine::EncodableValue());
    return;
  }
  switch (it->second.kind) {
    case Answer::Kind::value:
      result.Success(it->second.value);
      break;
    case Answer::Kind::error:
      result.Error(it->second.code, it->second.message);
      break;
    case Answer::Kind::notImplemented:
      result.NotImplemented();
      break;
  }
}

void FakePlayerChannel::hold(const std::string& method) { holding_.insert(method); }

void FakePlayerChannel::release(const std::string& method) {
  // Holding ends before the replies go out, and the list is moved out of the map, so a call of
  // this method that arrives during a reply is answered directly and cannot change the list being
  // walked.
  holding_.erase(method);
  auto pending = std::move(held_[method]);
  held_.erase(method);
  for (auto& result : pending) reply(method, *result);
}

size_t FakePlayerChannel::heldCount(const std::string& method) const {
  const auto found = held_.find(method);
  return found == held_.end() ? 0 : found->second.size();
}

// The handler captures `this`, so it must be gone before the object is; the messenger therefore
// has to outlive this fake.
FakePlayerChannel::~FakePlayerChannel() { engine::MethodChannel(messenger_, kChannel).SetMethodCallHandler(nullptr); }

void FakePlayerChannel::answer(const std::string& method, engine::EncodableValue value) {
  answers_[method] = Answer{Answer::Kind::value, std::move(value), {}, {}};
}

void FakePlayerChannel::fail(const std::string& method, std::string code, std::string message) {
  answers_[method] = Answer{Answer::Kind::error, {}, std::move(code), std::move(message)};
}

void FakePlayerChannel::leaveUnanswered(const std::string& method) {
  // Differs from having no table entry, which replies with success and an empty value.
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
