// A stand-in of the P2P bridge plugin on the native side of a test engine: it
// records every call on "app_p2p_api_channel", answers each from a script, and
// sends events on the two event channels when a test asks.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/event_channel.h"
#include "engine/method_result.h"

namespace device::testing {

struct RecordedCall {
  std::string method;
  engine::EncodableValue arguments;
};

class FakeP2PPlugin {
 public:
  // The answer to one call: a value, an error, or (when `defer`) none yet.
  struct Answer {
    engine::EncodableValue value;
    std::string errorCode;  // non-empty: answer with this error
  };
  using Script = std::function<Answer(const RecordedCall& call)>;

  explicit FakeP2PPlugin(engine::Engine& engine);
  ~FakeP2PPlugin();

  // Default: "client_write_cig"/"client_write_cig_nvr"/"client_login" answer true,
  // "client_create" answers handle 7, everything else null.
  void setScript(Script script) { script_ = std::move(script); }
  // Keeps the results of this method unanswered until answerHeld().
  void holdAnswers(const std::string& method) { held_method_ = method; }
  void answerHeld(const engine::EncodableValue& value);

  const std::vector<RecordedCall>& calls() const { return calls_; }
  std::vector<RecordedCall> callsOf(const std::string& method) const;
  void clearCalls() { calls_.clear(); }

  bool listening() const { return connect_sink_ && command_sink_; }
  void sendConnect(int64_t handle, int32_t state);
  void sendCommand(int64_t handle, int32_t cmd, const std::vector<uint8_t>& data);
  void sendCommandText(int64_t handle, int32_t cmd, const std::string& text);

 private:
  engine::Engine& engine_;
  Script script_;
  std::vector<RecordedCall> calls_;
  std::string held_method_;
  std::deque<std::unique_ptr<engine::MethodResult>> held_;
  engine::EventSink* connect_sink_ = nullptr;
  engine::EventSink* command_sink_ = nullptr;
};

// Runs the event loop until `done` or 5 s passed.
bool spinUntil(const std::function<bool()>& done);
// Runs the event loop for the messages queued now (and those they queue).
void spin();

}  // namespace device::testing
