// The session object of one camera or NVR: the P2P base with every command layer
// (camera_layers.h), the session state and the write gate. A process-wide table
// keeps the newest session built for each device id; an older session of the same
// id is handed over (its layers' onReplaced) and lives on until its owner tears it
// down. UI thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "device/camera_device/camera_states.h"
#include "device/app_p2p_api/client_states.h"
#include "device/camera_device/device_layer.h"
#include "device/p2p_device/p2p_basis_device.h"
#include "device/p2p_device/p2p_command.h"
#include "device/wakeup/wakeup_state.h"
#include "platform/shared_reply.h"

namespace device {

class P2PCommand;
class P2PConnect;
class WakeupCommand;
struct StatusResult;

// Listeners of the connection: the state; a password to cache with its kind ("123");
// the device's new password; the connect mode with the device's password.
using ConnectStateListener = Listener<CameraDevice&, CameraConnectState>;
using CachePasswordListener = Listener<CameraDevice&, std::string, std::string>;
using DevicePasswordListener = Listener<CameraDevice&, std::string>;
using ModePasswordListener = Listener<CameraDevice&, int, std::string>;

struct CameraDeviceOptions {
  std::optional<std::string> clientId;  // the device's second id (own-stack id)
  int connectType = 0;
  bool editPassword = true;
};

class CameraDevice : public P2PBasisDevice {
 public:
  // Builds a session and gives it the table entry of its id.
  static std::shared_ptr<CameraDevice> create(std::string id, std::string name, std::string password,
                                              std::string model, std::string version,
                                              CameraDeviceOptions options = {});
  ~CameraDevice() override;

  // Fields the connection, login and lifecycle code use (defaults as built).
  int userid = 0;
  int connectType = 0;
  int connectP2PType = 0;
  bool editPassword = true;
  bool isAdminUser = true;
  bool devicePwdFactory = false;
  std::optional<std::string> cachePwd;
  int support_area = 0;
  bool support_sim_card = false;
  bool addSimIll = false;
  // Capability values a direct connect keeps from the device's login reply (the
  // caller copies them into its per-device store right after the answer).
  std::string cache_supportPinInPic;
  std::string cache_supportMutilSensorStream;
  std::optional<std::string> cache_supportFireSmoke;
  std::optional<std::string> cache_support_mode_AiDetect;
  std::optional<std::string> cache_support_lamp_remind;
  std::optional<std::string> cache_support_bird_recognition;
  std::optional<std::string> cache_support_mqtt_add_bind;
  std::string offlineTime;
  bool setAptoWiFi = false;
  bool isBack = false;
  bool isRemoteClose = false;
  bool verifyOffline = false;
  bool isOnlineEnd = false;
  bool loseDeviceVuid = false;
  // Set by the settings provider beside setAptoWiFi; nothing here reads it.
  bool apSupportPwd = false;
  std::function<QCoro::Task<bool>(CameraDevice&)> verifyListener;
  core::TimerHandle wakeupTimer;
  std::chrono::milliseconds statusPeriod() const { return statusPeriod_; }

  // Makes the camera usable: wake-up, up to four rounds of the P2P link, login with
  // the session's, the cached or the factory password, factory passwords replaced,
  // the queries after login. The answer is the state it ends in.
  QCoro::Task<CameraConnectState> connect(bool refactoryPwd = true, bool isMqttBind = false);
  // Probes a device known only by its id (a 4G camera being added): wake-up, the link
  // in mode 123 (P2P type 0, two attempts), one login with the factory password. On
  // `connected` the capability values above are kept. The session is built for the
  // probe and never reused for connect.
  QCoro::Task<CameraConnectState> connectDirectly();
  // Stops a running connect; a destroyed session answers true at once, else the P2P
  // disconnect's answer.
  QCoro::Task<bool> disconnect();
  // Whether a connected session's link still carries answers: its keep-alive (an NVR:
  // a heart) answered within the liveness time ("linkLivenessAnswerMs"). A session that
  // is not connected answers false without asking (camera_device/link_liveness.cpp).
  QCoro::Task<bool> answersOnItsLink();
  // Takes a link that no longer answers down: keep-alives stop, the P2P link is
  // disconnected and the session state becomes `disconnect` (its listeners hear of
  // it), so that the next connect starts afresh instead of answering `connected`.
  QCoro::Task<void> dropDeadLink();
  // The session state the P2P link state maps to.
  CameraConnectState _getConnectState() const;
  void _connectStateListener(P2PBasisDevice& device, ClientConnectState state);
  // Up to `tries` logins while no reply came and the session is not being left.
  QCoro::Task<std::shared_ptr<StatusResult>> _login(int tries, std::string password);
  QCoro::Task<int> _checkConnectType(int round, std::optional<std::string> clientId);
  // Whether the device has been away for more than 300 s (then the state is offline
  // and offlineTime says since when).
  QCoro::Task<bool> _checkOffline(std::optional<ClientHandle> handle);
  // 8 to 17 lower-case hex digits from the system's secure generator.
  static std::string getRandomPassword();

  // NVR connection and binding (nvr/nvr_connect.cpp). Calls that arrive while an NVR
  // connect runs share its answer.
  QCoro::Task<CameraConnectState> connectNVRDevice(std::string psw = {});
  // The P2P link for an NVR being added: true when it came up.
  QCoro::Task<bool> nvrP2PConncect();
  // The first login to an NVR being added: its verdict as a number, -1 without one.
  QCoro::Task<int> loginNVRFirst(std::string loginPassword, std::string userId);
  // Up to `tries` NVR logins until one is answered.
  QCoro::Task<std::shared_ptr<StatusResult>> _loginByNvr(int tries, std::string loginPassword,
                                                         std::optional<std::string> userId = std::nullopt);
  // Binds the NVR to the account: true when it accepted the binding body.
  QCoro::Task<bool> nvrBinding(std::string authKey, int userId);
  // The NVR's binding verdict for the user ("0" bound, "-1" on failure).
  QCoro::Task<std::string> getNvrBind(int userId);

  // App lifecycle (the observer layer reports it).
  void didChangeAppLifecycleState(AppLifecycleState state);
  QCoro::Task<CameraWakeupState> getDevSleepInfo(std::string deviceId);
  void playRequestWakeup();
  // The wake-up servers' report for this device, and the session's own wake-state listener.
  void _wakeupListener(const std::string& did, DeviceWakeupState state);
  void _wakeupStateListener(P2PBasisDevice& device, std::optional<DeviceWakeupState> state);

  // A wake-state listener joins after the session's server listener is registered
  // exactly once; other kinds join as they are.
  template <typename... Args>
  void addListener(Listener<Args...> listener) {
    if constexpr (std::is_same_v<Listener<Args...>, Listener<P2PBasisDevice&, std::optional<DeviceWakeupState>>>)
      registerWakeServerListener();
    BasisDevice::addListener(std::move(listener));
  }

  CameraConnectState connectState() const { return _connectState; }
  // Stores the state and announces it to the listeners of kind
  // void(CameraDevice&, CameraConnectState). The same state again, or disconnect
  // after maxUser, is ignored.
  void setConnectState(CameraConnectState state);
  bool isDestroyed() const { return _destroyFlag; }
  AppLifecycleState lifecycleState() const { return _lifecycleState; }

  // The write gate: false when the session is destroyed, or when `needLogin` and the
  // session is not connected; otherwise the command transport's answer.
  QCoro::Task<bool> writeCgi(std::string text, bool needLogin = true,
                             std::chrono::seconds timeout = kDefaultWriteTimeout);

  P2PConnect& p2pConnect() { return *p2pConnect_; }
  P2PCommand& p2pCommand() { return *p2pCommand_; }
  WakeupCommand& wakeup() { return *wakeup_; }
  // The layer of that type, or null when its family is not part of the build.
  template <typename Layer>
  Layer* layer() {
    DeviceLayer* found = layerNamed(Layer::kLayerName);
    return found ? static_cast<Layer*>(found) : nullptr;
  }
  DeviceLayer* layerNamed(std::string_view name);

  // Tear-down: marks the session destroyed, stops its status timer and lifecycle
  // reactions, stops a running connect, removes its listeners and its command
  // listener, runs the layers' steps from the last to the first, then the P2P step
  // (handle destroyed, device folder deleted). A second call does nothing.
  QCoro::Task<void> deviceDestroy();

  // The table entry of an id (diagnostics and tests), and the end of the table.
  static std::shared_ptr<CameraDevice> sessionInTable(const std::string& id);
  static void clearSessionTable();

 private:
  CameraDevice(std::string id, std::string name, std::string password, std::string model, std::string version,
               CameraDeviceOptions options);
  // A newer session of the same id took the table entry: no status timer, lifecycle
  // reactions or own wake-state listener any more; the P2P client stays.
  void _cleanup();
  // The end of building: lifecycle observer, own wake-state listener, first status
  // request, status timer.
  void finishBuilding();
  void startStatusTimer(std::chrono::milliseconds period);
  void registerWakeServerListener();
  Listener<P2PBasisDevice&, ClientConnectState> linkListener();
  Listener<P2PBasisDevice&, std::optional<DeviceWakeupState>> ownWakeListener();
  // The login steps after an accepted verdict; the answer is the state.
  QCoro::Task<CameraConnectState> acceptLogin(std::shared_ptr<StatusResult> reply, int mode, bool refactoryPwd,
                                              bool isMqttBind, bool cachedAccepted);
  QCoro::Task<void> replaceFactoryPassword(int mode, bool refactoryPwd);
  // Queries after login (camera) and the NVR steps after a login that named an NVR.
  QCoro::Task<void> queriesAfterLogin(std::shared_ptr<StatusResult> reply);
  void nvrStepsAfterLogin();
  QCoro::Task<CameraConnectState> nvrConnectSteps(std::string psw);
  CameraConnectState setNvrState(CameraConnectState state);

  std::vector<std::pair<std::string_view, std::unique_ptr<DeviceLayer>>> layers_;
  P2PConnect* p2pConnect_ = nullptr;
  P2PCommand* p2pCommand_ = nullptr;
  WakeupCommand* wakeup_ = nullptr;
  std::chrono::milliseconds statusPeriod_{0};
  CameraConnectState _connectState = CameraConnectState::none;
  AppLifecycleState _lifecycleState = AppLifecycleState::resumed;
  bool _destroyFlag = false;
  bool _connectExitFlag = false;
  bool _ignoreNextNvrDisconnect = false;
  std::shared_ptr<platform::SharedReply<CameraConnectState>> _nvrConnectCompleter;
};

// The on-screen date format for an app language code (0 for codes not listed).
int dateFormatForLanguage(std::string_view language);

}  // namespace device
