// The app logic's only door to the P2P bridge plugin: every plugin operation as an
// asynchronous call on "app_p2p_api_channel", and the plugin's two event streams
// (connection states, command replies) turned into calls of per-handle listeners.
// Fragmented replies are put back together per handle before delivery.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "device/app_p2p_api/client_states.h"
#include "device/app_p2p_api/fragment_assembler.h"
#include "core/result.h"

namespace engine {
class BinaryMessenger;
class EncodableValue;
class EventStream;
}  // namespace engine
namespace QCoro {
template <typename T>
class Task;
}

namespace device {

// A client object of the plugin; 0 means "no handle".
using ClientHandle = int64_t;
using ConnectListener = std::function<void(ClientConnectState state)>;
using CommandListener = std::function<void(int cmd, const std::vector<uint8_t>& data)>;

inline constexpr const char* kP2PChannel = "app_p2p_api_channel";
inline constexpr const char* kP2PConnectChannel = "app_p2p_api_event_channel/connect";
inline constexpr const char* kP2PCommandChannel = "app_p2p_api_event_channel/command";
inline constexpr int kCheckTimeoutConnectType = 121;

class AppP2PApi {
 public:
  // The process-wide binding on the platform messenger, made on first use and made
  // again when the app installs another messenger.
  static AppP2PApi& getInstance();
  // Ends the process-wide binding (before its messenger goes away).
  static void dropInstance();

  // Names the channels and starts listening on both event channels.
  explicit AppP2PApi(engine::BinaryMessenger* messenger);
  ~AppP2PApi();
  AppP2PApi(const AppP2PApi&) = delete;
  AppP2PApi& operator=(const AppP2PApi&) = delete;

  // Every call gives a channel error (plugin missing, plugin error, answer of the
  // wrong type) or the value.

  // Absent handle: none. `did2` is the device's id under the maker's own stack.
  QCoro::Task<core::Result<std::optional<ClientHandle>>> clientCreate(std::string did, std::optional<std::string> did2);
  // The state reached; handle 0: CONNECT_STATUS_INVALID_CLIENT without a call.
  QCoro::Task<core::Result<ClientConnectState>> clientConnect(std::optional<ClientHandle> handle, std::string serviceParam,
                                                          int connectType, int p2pType);
  // The device's last contact with the P2P service (mode 1: seconds); an absent
  // answer gives -1; handle 0 gives none without a call.
  QCoro::Task<core::Result<std::optional<int64_t>>> clientCheckTimeout(std::optional<ClientHandle> handle,
                                                                   std::string serviceParam, int mode);
  // Handle 0 or an empty user or password: false without a call.
  QCoro::Task<core::Result<bool>> clientLogin(std::optional<ClientHandle> handle, std::string user, std::string password);
  // True when the text was handed to the connection. Handle 0 or empty text: false.
  QCoro::Task<core::Result<bool>> clientWriteCgi(std::optional<ClientHandle> handle, std::string text, int timeoutSeconds);
  QCoro::Task<core::Result<bool>> clientWriteCgiNVR(std::optional<ClientHandle> handle, std::string json,
                                                int timeoutSeconds);
  // Handle 0 or an absent answer: WAKEUP_STATUS_NONE.
  QCoro::Task<core::Result<ClientWakeupState>> clientGetDevInfo(std::optional<ClientHandle> handle, std::string did,
                                                            std::string serviceParam);
  // Handle 0: false without a call; an absent answer stays absent.
  QCoro::Task<core::Result<std::optional<bool>>> clientSetVuid(std::optional<ClientHandle> handle, std::string vuid);
  QCoro::Task<core::Result<std::optional<bool>>> clientChangeId(std::optional<ClientHandle> handle, std::string did);
  QCoro::Task<core::Result<>> clientConnectBreak(std::optional<ClientHandle> handle);
  // Any error gives false.
  QCoro::Task<bool> clientDisconnect(std::optional<ClientHandle> handle);
  // Removes both listeners of the handle (and its unfinished reply) first.
  QCoro::Task<core::Result<>> clientDestroy(std::optional<ClientHandle> handle);

  // One listener of each kind per handle; a second registration replaces the first.
  void setConnectListener(std::optional<ClientHandle> handle, ConnectListener listener);
  void removeConnectListener(std::optional<ClientHandle> handle);
  void setCommandListener(std::optional<ClientHandle> handle, CommandListener listener);
  // Also drops the handle's unfinished reply.
  void removeCommandListener(std::optional<ClientHandle> handle);

  // The two event handlers: [handle, state] and [handle, command id, bytes].
  void onConnectEvent(const engine::EncodableValue& event);
  void onCommandEvent(const engine::EncodableValue& event);

 private:
  void addDataToListener(std::vector<uint8_t> data, int cmd, ClientHandle handle);

  engine::BinaryMessenger* messenger_;
  std::unique_ptr<engine::EventStream> _connectStream;
  std::unique_ptr<engine::EventStream> _commandStream;
  std::unordered_map<ClientHandle, ConnectListener> _connectListeners;
  std::unordered_map<ClientHandle, CommandListener> _commandListeners;
  FragmentAssembler fragments_;
};

}  // namespace device
