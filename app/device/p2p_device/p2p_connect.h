// Layer 1 of a session: the P2P link. It holds the link state that every command
// write checks and announces each change to the listeners of kind
// void(P2PBasisDevice&, ClientConnectState). Bringing the link up comes with the
// connection code, which sets the state here.
#pragma once

#include "device/app_p2p_api/client_states.h"
#include "device/camera_device/device_layer.h"

namespace device {

class P2PBasisDevice;

class P2PConnect : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "P2PConnect";
  explicit P2PConnect(CameraDevice& session) : DeviceLayer(session) {}

  ClientConnectState p2pConnectState() const { return _p2pConnectState; }
  // Stores the state; listeners hear of it only when it differs from the stored one.
  void setP2PConnectState(ClientConnectState state);

 private:
  ClientConnectState _p2pConnectState = ClientConnectState::CONNECT_STATUS_MAX;
};

}  // namespace device
