// The local pipe through which an AI agent on this computer drives the app logic: one
// JSON request line in, one reply line out, per connection. The app logic starts and
// stops it over "app_torvik_desktop/ai_command_pipe" and answers every request line
// on the same channel ("handlePipeCommand").
//
// On this system the pipe is a Unix stream socket named by the pipe name in the
// runner's private runtime folder (mode 0700), the socket itself mode 0600; a peer
// whose uid is not ours is closed unanswered.
//
// Callers are read side by side (at most kMaxCallers at once), each within one deadline
// for its whole request line, so a caller that sends nothing, or a byte now and then,
// holds no one else up. Their requests go to the app logic one at a time in the order
// they were read, each waiting its turn within its own time-out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/encodable_value.h"

namespace engine {
class Engine;
class MethodCall;
class MethodChannel;
class MethodResult;
class BinaryMessenger;
}  // namespace engine

namespace runner {

inline constexpr const char* kAiCommandPipeChannel = "app_torvik_desktop/ai_command_pipe";

class AiCommandPipeServer {
 public:
  static constexpr int32_t kDefaultTimeoutMs = 30000;
  static constexpr size_t kMaxRequestBytes = 1048576;
  static constexpr size_t kReadChunk = 4096;
  static constexpr size_t kWriteChunk = 65536;
  static constexpr int kRetryMs = 200;
  static constexpr int kStoppingWriteMs = 50;
  // Callers served at once; a further one takes the place of the caller that has been
  // sending its line longest ("read_failed"), or waits while all others have theirs.
  static constexpr size_t kMaxCallers = 16;

  // `runtime_folder` empty: the runner's runtime folder.
  explicit AiCommandPipeServer(engine::BinaryMessenger* messenger, std::string runtime_folder = {});
  ~AiCommandPipeServer();  // stops
  AiCommandPipeServer(const AiCommandPipeServer&) = delete;
  AiCommandPipeServer& operator=(const AiCommandPipeServer&) = delete;

  bool Start(const std::string& pipe_name, int32_t timeout_ms);
  // Returns promptly: a read in progress ends with "read_failed", an answer wait with
  // "request_timeout".
  void Stop();
  void HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);

  bool running() const { return running_.load(); }
  int32_t timeout_ms() const { return timeout_ms_; }
  std::string pipe_path() const;
  // Connections taken from the listen queue so far.
  uint64_t accepted() const { return accepted_.load(); }
  // A caller whose request line is not complete this long after its connection ends
  // with "read_failed"; a reply not taken within it is dropped.
  void set_idle_limit(std::chrono::milliseconds limit) { idle_limit_ = limit; }

  // The socket path of a pipe name in `folder`; none when it does not fit sun_path.
  static std::optional<std::string> PipePathFor(const std::string& folder, const std::string& pipe_name);
  // 1 to 100 characters of A-Z a-z 0-9 . _ -, and not "." or "..".
  static bool IsValidPipeName(const std::string& pipe_name);
  static engine::EncodableMap BuildStatusMap(bool ok, const std::string& code, const std::string& message,
                                             const std::string& pipe_name, const std::string& pipe_path);
  // {"code": ..., "message": ..., "ok": false}: keys sorted, ": " and ", ".
  static std::string BuildErrorReply(const std::string& code, const std::string& message);
  // "timeoutMs" of the start arguments: an int32, or an int64's low 32 bits; else, or
  // when not above 0, the default.
  static int32_t ReadTimeoutMs(const engine::EncodableValue* value);

 private:
  struct AnswerSlot;
  struct Caller;
  struct Callers;

  void ServerThreadProc();
  int OpenListener();  // the listening socket, or -1
  // Posts the line to the app logic; the slot is filled with the reply text.
  std::shared_ptr<AnswerSlot> DispatchToLumo(const std::string& line);
  void ForgetSlot(const std::shared_ptr<AnswerSlot>& slot);
  bool SleepUnlessStopped(std::chrono::milliseconds span);

  engine::BinaryMessenger* messenger_;
  std::shared_ptr<engine::MethodChannel> channel_;  // weakly held by posted calls
  std::string runtime_folder_;
  std::thread accept_thread_;
  mutable std::mutex mutex_;  // guards accept_thread_, pipe_path_, pipe_name_, timeout_ms_
  std::atomic<bool> running_{false};
  std::string pipe_path_;
  std::string pipe_name_;
  int32_t timeout_ms_ = kDefaultTimeoutMs;
  std::chrono::milliseconds idle_limit_{30000};
  int wake_fd_ = -1;  // eventfd: readable once Stop begins
  std::shared_ptr<int> answered_fd_;  // eventfd: readable once a slot was filled (slots hold it)
  std::atomic<uint64_t> accepted_{0};

  std::mutex slot_mutex_;  // guards current_slot_
  std::shared_ptr<AnswerSlot> current_slot_;
};

// Makes the process's server on the engine's messenger (stopped), replacing and
// stopping any earlier one. Does nothing without an engine.
void InstallAiCommandPipeServer(engine::Engine* engine);
// Stops and destroys the process's server (at exit, before the engine goes).
void ShutdownAiCommandPipeServer();
AiCommandPipeServer* CurrentAiCommandPipeServer();

}  // namespace runner
