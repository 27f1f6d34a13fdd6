#include "device/camera_device/camera_device.h"

#include <QCoroTask>
#include <map>

#include "core/coro.h"
#include "device/camera_device/camera_layers.h"
#include "device/p2p_device/p2p_command.h"
#include "device/commands/wakeup_command.h"
#include "device/p2p_device/p2p_connect.h"

namespace device {
namespace {

std::map<std::string, std::shared_ptr<CameraDevice>>& deviceInstances() {
  static std::map<std::string, std::shared_ptr<CameraDevice>> table;
  return table;
}

}  // namespace

CameraDevice::CameraDevice(std::string id_, std::string name_, std::string password_, std::string model_,
                           std::string version_, CameraDeviceOptions options)
    : P2PBasisDevice(std::move(id_), std::move(name_), std::move(model_), std::move(version_), std::move(password_),
                     std::move(options.clientId)),
      connectType(options.connectType),
      editPassword(options.editPassword) {
  for (const CameraLayerRow& row : cameraLayers()) {
    if (row.make) layers_.emplace_back(row.name, row.make(*this));
  }
  p2pConnect_ = layer<P2PConnect>();
  p2pCommand_ = layer<P2PCommand>();
  wakeup_ = layer<WakeupCommand>();
}

CameraDevice::~CameraDevice() {
  // Layers go from the last to the first, while the session is still whole.
  while (!layers_.empty()) layers_.pop_back();
}

std::shared_ptr<CameraDevice> CameraDevice::create(std::string id, std::string name, std::string password,
                                                   std::string model, std::string version,
                                                   CameraDeviceOptions options) {
  std::shared_ptr<CameraDevice> session(new CameraDevice(std::move(id), std::move(name), std::move(password),
                                                         std::move(model), std::move(version), std::move(options)));
  std::shared_ptr<CameraDevice> older = std::exchange(deviceInstances()[session->id], session);
  if (older && older != session) older->_cleanup();
  session->finishBuilding();
  return session;
}

std::shared_ptr<CameraDevice> CameraDevice::sessionInTable(const std::string& id) {
  const auto it = deviceInstances().find(id);
  return it == deviceInstances().end() ? nullptr : it->second;
}

void CameraDevice::clearSessionTable() { deviceInstances().clear(); }

DeviceLayer* CameraDevice::layerNamed(std::string_view name) {
  for (auto& [layerName, layer] : layers_) {
    if (layerName == name) return layer.get();
  }
  return nullptr;
}

void CameraDevice::setConnectState(CameraConnectState state) {
  if (state == _connectState) return;
  if (_connectState == CameraConnectState::maxUser && state == CameraConnectState::disconnect) return;
  _connectState = state;
  notifyListeners<CameraDevice&, CameraConnectState>(
      [this, state](const Listener<CameraDevice&, CameraConnectState>& listener) { listener(*this, state); });
}

QCoro::Task<bool> CameraDevice::writeCgi(std::string text, bool needLogin, std::chrono::seconds timeout) {
  if (_destroyFlag) co_return false;
  if (needLogin && _connectState != CameraConnectState::connected) co_return false;
  co_return co_await p2pCommand_->writeCgi(std::move(text), needLogin, timeout);
}

}  // namespace device
