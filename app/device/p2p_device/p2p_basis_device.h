// The P2P base of every session: the login identity, the P2P client id (the device id,
// or for a virtual id one issued by the client-id service), the own-stack id of the P2P
// address record, the service parameter handed to every connect, and the session's
// client handle, made by a queue of handle requests served one at a time (one request
// is queued at build, so a handle is being made as soon as the session exists). Also
// the probe of the P2P service network, the access-point check and the P2P step of
// tear-down. UI thread only.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "device/app_p2p_api/app_p2p_api.h"
#include "device/basis_device.h"
#include "platform/shared_reply.h"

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

  // The session's handle; without one, a request queued behind the others.
  QCoro::Task<std::optional<ClientHandle>> getClientPtr();
  // Makes a handle for the client id alone when there is none.
  QCoro::Task<std::optional<ClientHandle>> createClientPtr();
  std::optional<ClientHandle> clientPtr() const { return _clientPtr; }
  void setClientPtr(std::optional<ClientHandle> handle) { _clientPtr = handle; }

  const std::optional<std::string>& clientId() const { return _clientId; }
  // The client id: known, issued by the client-id service (global, then regional),
  // or the stored "-dev_uid"; the device id itself for an id that is not virtual.
  QCoro::Task<std::optional<std::string>> getClientId();
  // The own-stack id of the P2P address record (virtual ids only).
  std::optional<std::string> getTolmekClientId() const;
  // Switches to the own-stack id with a new handle made for it.
  QCoro::Task<std::optional<std::string>> setTolmekClientId();
  // The service parameter: known, cached for the id group, from "/getInitstring", the
  // init-string table, or the P2P address record's "address".
  QCoro::Task<std::optional<std::string>> getServiceParam();
  // Destroys the handle and forgets client id, handle and service parameter.
  QCoro::Task<void> setClientIdAndParam();
  QCoro::Task<bool> changeClientId();

  // One UDP and two TCP probes of the P2P service servers; true at the first answer,
  // false when all failed, at the latest after 10 s.
  QCoro::Task<bool> checkServiceNetwork();
  // Whether the camera answers on its access point as this device (at most six
  // requests). Its P2P address record is stored only from an answer naming this id.
  QCoro::Task<bool> checkDeviceAp(std::string deviceId, std::string password, int count = 0);

  static bool saveKqDeviceid(const std::string& deviceId, const std::optional<std::string>& kqId);
  static std::optional<std::string> getDevUid(const std::string& deviceId);
  static bool saveDevUid(const std::string& deviceId, const std::string& clientId);
  static bool removeDevUid(const std::string& deviceId);

  // The P2P step of tear-down: empties the listener registry, destroys the client
  // handle, deletes the device folder and closes the handle-request queue.
  QCoro::Task<void> p2pDeviceDestroy();

 protected:
  std::optional<std::string> _clientId;
  bool _localClientId = false;
  std::optional<ClientHandle> _clientPtr;
  std::optional<std::string> _serviceParam;

 private:
  using HandleRequest = std::shared_ptr<platform::SharedReply<std::optional<ClientHandle>>>;

  void queueHandleRequest(HandleRequest request);
  QCoro::Task<void> serveHandleRequests();
  QCoro::Task<void> _createAllClientPtr(HandleRequest request);
  QCoro::Task<std::optional<ClientHandle>> createHandle(std::string did, std::optional<std::string> did2);
  QCoro::Task<std::optional<std::string>> _requestClientId(bool withRegion);

  std::deque<HandleRequest> _controller;
  bool serving_ = false;
  bool queueClosed_ = false;
};

bool isVirtualDeviceId(const std::string& id);

}  // namespace device
