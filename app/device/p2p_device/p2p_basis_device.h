// The P2P base of every session: the login identity and the session's client handle
// of the P2P plugin. Obtaining the client id and making the handle through the
// handle-request queue belong to the client-identity code, which sets the handle
// with setClientPtr.
#pragma once

#include <optional>
#include <string>

#include "device/app_p2p_api/app_p2p_api.h"
#include "device/basis_device.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class P2PBasisDevice : public BasisDevice {
 public:
  P2PBasisDevice(std::string id, std::string name, std::string model, std::string version, std::string password,
                 std::optional<std::string> clientId);
  ~P2PBasisDevice() override;

  std::string username = "admin";
  std::string password;
  // Letters, at least seven digits, letters: the whole id.
  bool isVirtualId = false;

  // The session's handle, or none.
  QCoro::Task<std::optional<ClientHandle>> getClientPtr();
  std::optional<ClientHandle> clientPtr() const { return _clientPtr; }
  void setClientPtr(std::optional<ClientHandle> handle) { _clientPtr = handle; }

  const std::optional<std::string>& clientId() const { return _clientId; }

  // The P2P step of tear-down: empties the listener registry, destroys the client
  // handle and deletes the device folder.
  QCoro::Task<void> p2pDeviceDestroy();

 protected:
  std::optional<std::string> _clientId;
  bool _localClientId = false;
  std::optional<ClientHandle> _clientPtr;
};

bool isVirtualDeviceId(const std::string& id);

}  // namespace device
