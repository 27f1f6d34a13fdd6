#include "device/p2p_device/p2p_connect.h"

#include "device/camera_device/camera_device.h"

namespace device {

void P2PConnect::setP2PConnectState(ClientConnectState state) {
  if (state == _p2pConnectState) return;
  _p2pConnectState = state;
  P2PBasisDevice& device = session();
  device.notifyListeners<P2PBasisDevice&, ClientConnectState>(
      [&device, state](const Listener<P2PBasisDevice&, ClientConnectState>& listener) { listener(device, state); });
}

}  // namespace device
