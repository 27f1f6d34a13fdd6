// Layer 1 of a session: the P2P link. It brings the link of the session's client
// handle up and down through the P2P plugin binding, holds the link state that every
// command write checks, announces each change to the listeners of kind
// void(P2PBasisDevice&, ClientConnectState), and asks the plugin how long the device
// has been away and how awake it is. All waits run on core::Clock. UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "device/app_p2p_api/client_states.h"
#include "device/camera_device/device_layer.h"
#include "device/p2p_device/timed_wait.h"

namespace device {

class P2PBasisDevice;

class P2PConnect : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "P2PConnect";
  static constexpr int kLastContactMode = 1;  // connectByTime: the answer is a time, made an age
  static constexpr int64_t kNoAnswerInTime = -3;

  explicit P2PConnect(CameraDevice& session) : DeviceLayer(session) {}

  ClientConnectState p2pConnectState() const { return _p2pConnectState; }
  // Stores the state; listeners hear of it only when it differs from the stored one.
  void setP2PConnectState(ClientConnectState state);

  // Brings the link up (CONNECTING while another connect runs, INVALID_CLIENT without a
  // handle or service parameter); a failed connect starts one process-wide probe of
  // the P2P service network unless one runs.
  QCoro::Task<ClientConnectState> p2pConnect(int connectType, int p2pType, int attempts = 1);
  // The attempts themselves: up to `attempts` of at most 20 s while they time out.
  QCoro::Task<ClientConnectState> _beginConnect(std::optional<int64_t> handle, std::string serviceParam,
                                                int attempts, int connectType, int p2pType);
  // Breaks a running connect off, waits for it, disconnects and waits for the link to
  // be reported gone (10 s each). False for an NVR channel's session.
  QCoro::Task<bool> disconnect();
  // Seconds the device has been away (mode 1: its last contact made an age); -3 when
  // the plugin does not answer within 10 s; none when it gives no number.
  QCoro::Task<std::optional<int64_t>> connectByTime(std::optional<int64_t> handle, int mode);
  QCoro::Task<ClientWakeupState> checkWakeupStake(std::string deviceId);

  // The plugin's reports of the link while it is up.
  void _onConnectListener(ClientConnectState state);
  QCoro::Task<bool> _waitConnected();
  QCoro::Task<bool> _waitDisconnected();
  // The session ends: the link's reports stop, so a wait for the link to go ends now,
  // as not reported.
  QCoro::Task<void> tearDown() override;

  // A probe of the P2P service network runs (one for the whole process).
  static bool networkCheckRunning();

 private:
  ClientConnectState _p2pConnectState = ClientConnectState::CONNECT_STATUS_MAX;
  BoolCompleter _connectCompleter;
  BoolCompleter _disconnectCompleter;
};

}  // namespace device
