// One client handle of the bridge: the engine's client object and the ids it connects
// under. While a session is open, the UI thread watches the command channel's socket
// and cuts what arrives into whole messages, each sent as a command event in the same
// turn of the engine (without a UI thread, the session's I/O thread does this). The
// session's end is reported by its I/O thread, after the replies that came before it.
// A login waits for the device's reply: its answer is sent before the reply's event,
// so a caller that starts waiting after the answer still sees the reply.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bridge_settings.h"
#include "engine/method_result.h"
#include "engine/ui_thread.h"
#include "event_hub.h"
#include "expiry_timer.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"

namespace p2p_bridge {

class BridgeClient : public std::enable_shared_from_this<BridgeClient> {
 public:
  // `uiThread` may be null (the I/O thread then reads the command channel).
  BridgeClient(p2p_handle handle, std::string did, std::optional<std::string> did2, std::shared_ptr<EventHub> hub,
               BridgeSettings settings, engine::UiThread* uiThread = nullptr);
  ~BridgeClient();  // destroy()
  BridgeClient(const BridgeClient&) = delete;
  BridgeClient& operator=(const BridgeClient&) = delete;

  p2p_handle handle() const { return handle_; }
  void setVuid(std::string vuid);
  // The id the vendor-stack connects use from now on; false while connected.
  [[nodiscard]] bool changeId(const std::string& did);

  // Blocking: run on a worker thread. The connect state reached; p2pType 1 connects
  // under the own-stack id when there is one.
  int32_t connect(const std::string& serviceParam, int connectType, int p2pType);
  // Seconds since 1970 of the device's last contact (mode 1), or the seconds since
  // then (other modes); none when the service does not answer.
  std::optional<int64_t> lastContact(const std::string& serviceParam, int mode);
  // The device's wake state as the service knows it; none when it does not answer.
  std::optional<int32_t> wakeState(const std::string& did, const std::string& serviceParam);

  // Queues one command message (`kind`: p2p::wire request kind). False when no
  // session is open or the channel refused it.
  [[nodiscard]] bool write(uint32_t kind, const std::string& payload);
  // Answers true when the device replied to the login, false when no session is
  // open, the request could not be sent or no reply came in time.
  void login(const std::string& user, const std::string& password, std::unique_ptr<engine::MethodResult> result);
  void connectBreak();
  // Closes the session; its end is reported as a disconnect event once.
  [[nodiscard]] bool disconnect();
  // Releases the engine client; no event names the handle afterwards. UI thread.
  void destroy();

 private:
  const char* initFor(const std::string& serviceParam) const;
  // Session callbacks, on the session's I/O thread.
  static void onReceive(void* self, int channel);
  static void onEnd(void* self);
  // Delivers what arrived; false when the session is gone or its stream broke.
  bool readCommands();
  bool readCommandsLocked();  // readMutex_ held
  void endSession();
  // The UI thread's watch of the command channel (UI thread only).
  void watchCommands(uint64_t session);  // any thread: asks the UI thread to watch
  void startWatch(int fd, uint64_t session);
  void onCommandsReadable();
  void stopWatch();
  void deliver(uint32_t id, std::string payload);
  // The pending login result, taken out (null when none, or when `login` names an
  // earlier one than the pending).
  std::unique_ptr<engine::MethodResult> takeLogin(std::optional<uint64_t> login = std::nullopt);
  // takeLogin() with its expiry cancelled: for an answer from anywhere but the expiry.
  std::unique_ptr<engine::MethodResult> answerLogin();
  void failLogin();

  const p2p_handle handle_;
  const std::shared_ptr<EventHub> hub_;
  const BridgeSettings settings_;

  std::mutex idMutex_;
  std::string did_;
  std::optional<std::string> did2_;
  std::string vuid_;

  engine::UiThread* const uiThread_;
  std::atomic<uint64_t> sessionNumber_{0};  // counts connects; a watch asked for an older one is not started

  // Cutting the command stream: the UI thread (or the I/O thread without one), and the
  // I/O thread for the last bytes at the session's end. Reset while no session runs.
  std::mutex readMutex_;
  static constexpr int kReadChunk = 64 * 1024;
  std::array<char, kReadChunk> readBuffer_;
  p2p::wire::CommandReader commands_;

  // UI thread only: the watched duplicate of the command channel's socket.
  int watchFd_ = -1;
  uint64_t watchSession_ = 0;
  std::unique_ptr<engine::ReadableWatch> watch_;
  bool inWatchHandler_ = false;

  // Whether the session is open as far as the app knows: set with the online event,
  // cleared by the session's end, which then sends the disconnect event. A session
  // that ends before its connect answered is reported by the connect.
  std::mutex stateMutex_;
  std::atomic<bool> open_{false};
  bool endedBeforeOnline_ = false;
  std::atomic<bool> destroyed_{false};

  std::mutex loginMutex_;
  std::unique_ptr<engine::MethodResult> pendingLogin_;
  uint64_t loginNumber_ = 0;  // of the latest login
  uint64_t loginExpiryTicket_ = 0;  // its expiry timer's run
  ExpiryTimer loginExpiry_;
};

}  // namespace p2p_bridge
