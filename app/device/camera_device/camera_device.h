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
#include "device/camera_device/device_layer.h"
#include "device/p2p_device/p2p_basis_device.h"
#include "device/p2p_device/p2p_command.h"

namespace device {

class P2PCommand;
class P2PConnect;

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
  std::string offlineTime;
  bool setAptoWiFi = false;
  bool isBack = false;
  bool isRemoteClose = false;
  bool verifyOffline = false;
  bool isOnlineEnd = false;
  bool loseDeviceVuid = false;
  std::function<QCoro::Task<bool>(CameraDevice&)> verifyListener;
  core::TimerHandle wakeupTimer;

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

  P2PConnect& p2pConnect() { return *_p2pConnect; }
  P2PCommand& p2pCommand() { return *_p2pCommand; }
  // The layer of that type, or null when its family is not part of the build.
  template <typename Layer>
  Layer* layer() {
    DeviceLayer* found = layerNamed(Layer::kLayerName);
    return found ? static_cast<Layer*>(found) : nullptr;
  }
  DeviceLayer* layerNamed(std::string_view name);

  // Tear-down: marks the session destroyed, removes its command listener, runs the
  // layers' steps from the last to the first, then the P2P step. A second call does
  // nothing.
  QCoro::Task<void> deviceDestroy();

  // The table entry of an id (diagnostics and tests), and the end of the table.
  static std::shared_ptr<CameraDevice> sessionInTable(const std::string& id);
  static void clearSessionTable();

 private:
  CameraDevice(std::string id, std::string name, std::string password, std::string model, std::string version,
               CameraDeviceOptions options);
  // A newer session of the same id took the table entry.
  void _cleanup();

  std::vector<std::pair<std::string_view, std::unique_ptr<DeviceLayer>>> _layers;
  P2PConnect* _p2pConnect = nullptr;
  P2PCommand* _p2pCommand = nullptr;
  CameraConnectState _connectState = CameraConnectState::none;
  AppLifecycleState _lifecycleState = AppLifecycleState::resumed;
  bool _destroyFlag = false;
  bool _connectExitFlag = false;
  bool _ignoreNextNvrDisconnect = false;
};

}  // namespace device
