#include "fake_p2p_plugin.h"

#include <QCoreApplication>
#include <QTest>

#include "engine/method_channel.h"

namespace device::testing {

using engine::EncodableValue;

FakeP2PPlugin::FakeP2PPlugin(engine::Engine& engine) : engine_(engine) {
  script_ = [](const RecordedCall& call) -> Answer {
    if (call.method == "client_write_cig" || call.method == "client_write_cig_nvr" || call.method == "client_login" ||
        call.method == "client_disconnect") {
      return {EncodableValue(true), {}};
    }
    if (call.method == "client_create") return {EncodableValue(int64_t{7}), {}};
    return {EncodableValue(), {}};
  };
  engine::MethodChannel(engine_.native_messenger(), "app_p2p_api_channel")
      .SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        RecordedCall recorded{call.method_name(), *call.arguments()};
        calls_.push_back(recorded);
        if (!held_method_.empty() && recorded.method == held_method_) {
          held_.push_back(std::move(result));
          return;
        }
        const Answer answer = script_(recorded);
        if (answer.errorCode.empty()) {
          result->Success(answer.value);
        } else {
          result->Error(answer.errorCode, "scripted failure");
        }
      });
  auto listenInto = [](engine::EventSink** slot) {
    return std::make_unique<engine::StreamHandlerFunctions>(
        [slot](const EncodableValue*, std::unique_ptr<engine::EventSink> sink) -> std::unique_ptr<engine::StreamHandlerError> {
          *slot = sink.release();
          return nullptr;
        },
        [slot](const EncodableValue*) -> std::unique_ptr<engine::StreamHandlerError> {
          delete *slot;
          *slot = nullptr;
          return nullptr;
        });
  };
  engine::EventChannel(engine_.native_messenger(), "app_p2p_api_event_channel/connect")
      .SetStreamHandler(listenInto(&connect_sink_));
  engine::EventChannel(engine_.native_messenger(), "app_p2p_api_event_channel/command")
      .SetStreamHandler(listenInto(&command_sink_));
}

FakeP2PPlugin::~FakeP2PPlugin() {
  engine::MethodChannel(engine_.native_messenger(), "app_p2p_api_channel").SetMethodCallHandler(nullptr);
  engine::EventChannel(engine_.native_messenger(), "app_p2p_api_event_channel/connect").SetStreamHandler(nullptr);
  engine::EventChannel(engine_.native_messenger(), "app_p2p_api_event_channel/command").SetStreamHandler(nullptr);
  delete connect_sink_;
  delete command_sink_;
}

void FakeP2PPlugin::answerHeld(const EncodableValue& value) {
  while (!held_.empty()) {
    held_.front()->Success(value);
    held_.pop_front();
  }
}

std::vector<RecordedCall> FakeP2PPlugin::callsOf(const std::string& method) const {
  std::vector<RecordedCall> found;
  for (const auto& call : calls_) {
    if (call.method == method) found.push_back(call);
  }
  return found;
}

void FakeP2PPlugin::sendConnect(int64_t handle, int32_t state) {
  if (connect_sink_) connect_sink_->Success(EncodableValue(engine::EncodableList{EncodableValue(handle), EncodableValue(state)}));
}

void FakeP2PPlugin::sendCommand(int64_t handle, int32_t cmd, const std::vector<uint8_t>& data) {
  if (command_sink_) {
    command_sink_->Success(
        EncodableValue(engine::EncodableList{EncodableValue(handle), EncodableValue(cmd), EncodableValue(data)}));
  }
}

void FakeP2PPlugin::sendCommandText(int64_t handle, int32_t cmd, const std::string& text) {
  sendCommand(handle, cmd, std::vector<uint8_t>(text.begin(), text.end()));
}

// Generous: a loaded machine can stall a test for seconds; a passing wait ends at once.
bool spinUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

void spin() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace device::testing
