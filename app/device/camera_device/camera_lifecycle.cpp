// A session's life after building: the status timer, its own wake-state listener, the
// app's pause and resume, and tear-down.
#include <QCoroTask>

#include "core/clock.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/camera_device/lifecycle_observer.h"
#include "device/commands/camera_command.h"
#include "device/commands/light_commands.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/commands/wakeup_command.h"
#include "device/device_cgi_manager.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/wakeup/device_wakeup_server.h"

namespace device {
namespace {

constexpr std::chrono::milliseconds kStatusPeriod{3000};
constexpr std::chrono::milliseconds kOnlineStatusPeriod{45000};
}  // namespace

Listener<P2PBasisDevice&, std::optional<DeviceWakeupState>> CameraDevice::ownWakeListener() {
  return Listener<P2PBasisDevice&, std::optional<DeviceWakeupState>>::bind(this, &CameraDevice::_wakeupStateListener);
}

void CameraDevice::registerWakeServerListener() { wakeup_->registerServerListener(); }

void CameraDevice::_wakeupListener(const std::string&, DeviceWakeupState state) { wakeup_->onServerReport(state); }

void CameraDevice::startStatusTimer(std::chrono::milliseconds period) {
  wakeupTimer.cancel();
  statusPeriod_ = period;
  wakeupTimer = core::Clock::instance().repeating(period, this, [this] { wakeup_->requestWakeupStatus(); });
}

void CameraDevice::finishBuilding() {
  layer<AppLifecycleObserver>()->observe();
  addListener(ownWakeListener());
  wakeup_->requestWakeupStatus();
  startStatusTimer(kStatusPeriod);
}

void CameraDevice::_cleanup() {
  layer<AppLifecycleObserver>()->stopObserving();
  wakeupTimer.cancel();
  removeListener(ownWakeListener());
  for (auto& [name, layer] : layers_) layer->onReplaced();
}

void CameraDevice::_wakeupStateListener(P2PBasisDevice&, std::optional<DeviceWakeupState> state) {
  if (!state) return;
  if (*state == DeviceWakeupState::online) {
    startStatusTimer(kOnlineStatusPeriod);
    if (_connectState != CameraConnectState::connected) connect();
  } else if (*state == DeviceWakeupState::offline) {
    startStatusTimer(kStatusPeriod);
  }
}

void CameraDevice::didChangeAppLifecycleState(AppLifecycleState state) {
  _lifecycleState = state;
  const bool nvr = model == "NVR";
  if (state == AppLifecycleState::paused) {
    isBack = true;
    loseDeviceVuid = false;
    if (SirenCommand* siren = layer<CameraCommand>()->sirenCommand()) siren->controlSiren();  // not awaited
    wakeup_->cancelKeepAlive();
    layer<WakeupCommandnvr>()->cancelKeepAliveBynvr();
    if (nvr) setConnectState(CameraConnectState::disconnect);
    disconnect().then([self = core::guard(this)](bool done) {
      if (self && done && self->_lifecycleState == AppLifecycleState::paused && self->isBack)
        self->setConnectState(CameraConnectState::disconnect);
    });
  } else if (state == AppLifecycleState::resumed) {
    isBack = false;
    verifyOffline = false;
    if (_connectState == CameraConnectState::connected) {
      if (nvr) layer<WakeupCommandnvr>()->keepAliveBynvr(WakeupCommandnvr::kHeartbeatSeconds);
      else wakeup_->keepAlive(id);
    } else if (nvr) {
      if (id.find('_') == std::string::npos) core::launch(connectNVRDevice(), "connectNVRDevice");
    } else {
      const bool bk = DeviceCgiManager::getInstance().getSupportBK(id);
      const bool autoWake = DeviceWakeUpServer::getInstance().checkAutoWakeup(id).value_or(false);
      if (autoWake && !bk) connect();
    }
  }
}

QCoro::Task<CameraWakeupState> CameraDevice::getDevSleepInfo(std::string deviceId) {
  auto asked = p2pConnect_->checkWakeupStake(std::move(deviceId));
  const ClientWakeupState state = co_await std::move(asked);
  switch (state) {
    case ClientWakeupState::WAKEUP_STATUS_OFFLINE: co_return CameraWakeupState::offline;
    case ClientWakeupState::WAKEUP_STATUS_SLEEP: co_return CameraWakeupState::sleep;
    case ClientWakeupState::WAKEUP_STATUS_ONLINE: co_return CameraWakeupState::online;
    case ClientWakeupState::WAKEUP_STATUS_DEEPSLEEP: co_return CameraWakeupState::deepSleep;
    case ClientWakeupState::WAKEUP_STATUS_POWEROFF: co_return CameraWakeupState::powerOff;
    case ClientWakeupState::WAKEUP_STATUS_NONE: break;
  }
  co_return CameraWakeupState::none;
}

void CameraDevice::playRequestWakeup() {
  isBack = false;
  wakeup_->requestWakeup();
}

QCoro::Task<void> CameraDevice::deviceDestroy() {
  if (_destroyFlag) co_return;
  _destroyFlag = true;
  wakeupTimer.cancel();
  layer<AppLifecycleObserver>()->stopObserving();
  auto self = core::guard(this);
  auto leaving = disconnect();  // destroyed: only stops a running connect
  co_await std::move(leaving);
  CORE_GUARD_OR_RETURN(self);
  removeListener(ownWakeListener());
  removeListener(linkListener());
  co_await p2pCommand_->removeCommandListener();
  CORE_GUARD_OR_RETURN(self);
  std::vector<QCoro::Task<void>> steps;
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) steps.push_back(it->second->tearDown());
  for (auto& step : steps) {
    co_await step;
    CORE_GUARD_OR_RETURN(self);
  }
  co_await p2pDeviceDestroy();
}

}  // namespace device
