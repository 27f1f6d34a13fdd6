#include "device/p2p_device/p2p_basis_device.h"

#include <QCoroTask>
#include <QMetaObject>
#include <regex>
#include <system_error>

#include "core/coro.h"
#include "device/p2p_device/p2p_address_record.h"

namespace device {

bool isVirtualDeviceId(const std::string& id) {
  static const std::regex kVirtualId("^[a-zA-Z]{1,}\\d{7,}[a-zA-Z]+$");
  return std::regex_match(id, kVirtualId);
}

P2PBasisDevice::P2PBasisDevice(std::string id_, std::string name_, std::string model_, std::string version_,
                               std::string password_, std::optional<std::string> clientId)
    : BasisDevice(std::move(id_), std::move(name_), std::move(model_), std::move(version_)),
      password(std::move(password_)),
      isVirtualId(isVirtualDeviceId(id)),
      _clientId(std::move(clientId)),
      _localClientId(_clientId.has_value()) {
  // The first handle request, taken up once the session is built (on the next turn).
  auto first = std::make_shared<platform::SharedReply<std::optional<ClientHandle>>>();
  QMetaObject::invokeMethod(this, [this, first] { queueHandleRequest(first); }, Qt::QueuedConnection);
}

P2PBasisDevice::~P2PBasisDevice() {
  for (auto& request : _controller) request->set(std::nullopt);
}

QCoro::Task<std::optional<ClientHandle>> P2PBasisDevice::getClientPtr() {
  if (_clientPtr) co_return std::optional<ClientHandle>(_clientPtr);  // a copy (g++ 12 moves from a member)
  auto request = std::make_shared<platform::SharedReply<std::optional<ClientHandle>>>();
  queueHandleRequest(request);
  auto awaiter = platform::SharedReply<std::optional<ClientHandle>>::wait(request);
  co_return co_await awaiter;
}

void P2PBasisDevice::queueHandleRequest(HandleRequest request) {
  if (queueClosed_) {
    request->set(std::nullopt);
    return;
  }
  _controller.push_back(std::move(request));
  if (!serving_) serveHandleRequests();
}

QCoro::Task<void> P2PBasisDevice::serveHandleRequests() {
  serving_ = true;
  auto self = core::guard(this);
  while (!_controller.empty()) {
    HandleRequest request = _controller.front();
    _controller.pop_front();
    auto step = _createAllClientPtr(request);
    co_await std::move(step);
    CORE_GUARD_OR_RETURN(self);
  }
  serving_ = false;
}

QCoro::Task<void> P2PBasisDevice::_createAllClientPtr(HandleRequest request) {
  if (id.find('_') != std::string::npos) {  // an NVR channel has no client of its own
    request->set(std::nullopt);
    co_return;
  }
  auto self = core::guard(this);
  const P2PAddressRecord record = readP2PAddressRecord(id);
  const std::string recordDid = record.present ? record.did.value_or("") : "";
  if (!_clientPtr) {
    auto clientIdTask = getClientId();
    std::optional<std::string> clientId = co_await std::move(clientIdTask);
    CORE_GUARD_OR_RETURN(self);
    std::optional<ClientHandle> made;
    bool created = false;
    if (!clientId) {
      const auto own = getTolmekClientId();
      if (own && !own->empty()) {
        _clientId = own;
        auto creation = createHandle(*own, *own);
        made = co_await std::move(creation);
        created = true;
      }
    } else {
      const auto own = recordDid.empty() ? std::nullopt : getTolmekClientId();
      auto creation = createHandle(*clientId, own && !own->empty() ? own : std::nullopt);
      made = co_await std::move(creation);
      created = true;
    }
    CORE_GUARD_OR_RETURN(self);
    if (created && !_clientPtr) _clientPtr = made;
  }
  request->set(_clientPtr);
}

QCoro::Task<std::optional<ClientHandle>> P2PBasisDevice::createHandle(std::string did,
                                                                      std::optional<std::string> did2) {
  auto self = core::guard(this);
  auto& api = AppP2PApi::getInstance();
  auto creation = api.clientCreate(did, did2);
  const auto created = co_await std::move(creation);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  const std::optional<ClientHandle> handle = created.ok() ? *created.value : std::nullopt;
  auto naming = api.clientSetVuid(handle.value_or(0), id);
  co_await std::move(naming);
  co_return handle;
}

QCoro::Task<std::optional<ClientHandle>> P2PBasisDevice::createClientPtr() {
  auto self = core::guard(this);
  if (!_clientPtr) {
    auto clientIdTask = getClientId();
    const std::optional<std::string> clientId = co_await std::move(clientIdTask);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
    if (clientId) {
      auto creation = createHandle(*clientId, std::nullopt);
      const auto made = co_await std::move(creation);
      CORE_GUARD_OR_RETURN(self, std::nullopt);
      if (!_clientPtr) _clientPtr = made;
    }
  }
  co_return std::optional<ClientHandle>(_clientPtr);
}

QCoro::Task<void> P2PBasisDevice::p2pDeviceDestroy() {
  cleanListener();
  auto self = core::guard(this);
  const std::optional<ClientHandle> handle = std::exchange(_clientPtr, std::nullopt);
  if (handle) {
    auto destroying = AppP2PApi::getInstance().clientDestroy(handle);
    co_await std::move(destroying);
    CORE_GUARD_OR_RETURN(self);
  }
  if (isSafeDeviceId(id)) {
    std::error_code error;
    std::filesystem::remove_all(documentsRoot() / id, error);
  }
  queueClosed_ = true;
  for (auto& request : std::exchange(_controller, {})) request->set(std::nullopt);
}

}  // namespace device
