#include "logging/kq_log_native.h"

#include <memory>
#include <utility>

#include "engine/event_stream.h"
#include "engine/method_channel.h"
#include "logging/kq_log.h"

namespace kqlog_native {
namespace {

struct NativeLink {
  engine::BinaryMessenger* messenger = nullptr;
  std::unique_ptr<engine::EventStream> events;
};

// Lives to the end of the process; used on the UI thread only.
NativeLink& link() {
  static auto* instance = new NativeLink;
  return *instance;
}

void requestConsoleFlag(engine::BinaryMessenger* messenger) {
  engine::MethodChannel channel(messenger, kAppInfoChannel);
  auto onInfo = [](const engine::EncodableValue& reply) {
    const auto* info = reply.GetIf<engine::EncodableMap>();
    if (!info) return;
    const auto* vlog = engine::FindKey(*info, "vlog");
    const auto* text = vlog ? vlog->GetIf<std::string>() : nullptr;
    KQLog::setVlog(text && *text == "1");
  };
  channel.InvokeMethod("get_app_info", nullptr,
                       std::make_unique<engine::MethodResultFunctions>(onInfo, nullptr, nullptr));
}

void listenToNativeLines(NativeLink& state) {
  state.events = std::make_unique<engine::EventStream>(state.messenger, kEventChannel);
  state.events->Listen(engine::EncodableValue(),
                       [](const engine::EncodableValue& event) { KQLog::nativeLog(event.GetIf<std::string>()); });
}

}  // namespace

void attach(engine::BinaryMessenger* messenger, KQLogLevel level) {
  if (!messenger) return;
  NativeLink& state = link();
  requestConsoleFlag(messenger);
  if (state.messenger != messenger || !state.events) {
    state.messenger = messenger;
    listenToNativeLines(state);
  }
  engine::MethodChannel(messenger, kMethodChannel)
      .InvokeMethod("kq_log_set_level", std::make_unique<engine::EncodableValue>(
                                            engine::EncodableList{engine::EncodableValue(levelIndex(level))}));
}

void detach() {
  NativeLink& state = link();
  state.events.reset();
  state.messenger = nullptr;
}

void invoke(const std::string& method, std::function<void()> done) {
  NativeLink& state = link();
  if (!state.messenger) {
    if (done) done();
    return;
  }
  auto finish = std::make_shared<std::function<void()>>(std::move(done));
  auto run = [finish] {
    if (*finish) std::exchange(*finish, nullptr)();
  };
  engine::MethodChannel(state.messenger, kMethodChannel)
      .InvokeMethod(method, nullptr,
                    std::make_unique<engine::MethodResultFunctions>(
                        [run](const engine::EncodableValue&) { run(); },
                        [run](const std::string&, const std::string&, const engine::EncodableValue&) { run(); }, run));
}

}  // namespace kqlog_native
