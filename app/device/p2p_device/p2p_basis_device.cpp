#include "device/p2p_device/p2p_basis_device.h"

#include <QCoroTask>
#include <regex>
#include <system_error>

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
      _localClientId(_clientId.has_value()) {}

P2PBasisDevice::~P2PBasisDevice() = default;

QCoro::Task<std::optional<ClientHandle>> P2PBasisDevice::getClientPtr() { co_return _clientPtr; }

QCoro::Task<void> P2PBasisDevice::p2pDeviceDestroy() {
  cleanListener();
  const std::optional<ClientHandle> handle = std::exchange(_clientPtr, std::nullopt);
  const std::string deviceId = id;
  if (isSafeDeviceId(deviceId)) {
    std::error_code error;
    std::filesystem::remove_all(documentsRoot() / deviceId, error);
  }
  if (handle) co_await AppP2PApi::getInstance().clientDestroy(handle);
}

}  // namespace device
