#include "device/p2p_device/p2p_connect.h"

#include "core/clock.h"
#include "core/coro.h"
#include "basedeps/durations.h"
#include "device/camera_device/camera_device.h"
#include "device/p2p_device/p2p_address_record.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_log_tag.h"
#include "logging/kq_log.h"

namespace device {
namespace {

bool& checkNetwork() {
  static bool running = false;
  return running;
}

// Runs the probe of the P2P service network unless one runs; it clears the flag when
// it ends.
void startNetworkCheck(P2PBasisDevice& device) {
  if (checkNetwork()) return;
  checkNetwork() = true;
  device.checkServiceNetwork().then([](bool) { checkNetwork() = false; });
}

}  // namespace

bool P2PConnect::networkCheckRunning() { return checkNetwork(); }

void P2PConnect::setP2PConnectState(ClientConnectState state) {
  if (state == _p2pConnectState) return;
  _p2pConnectState = state;
  P2PBasisDevice& device = session();
  device.notifyListeners<P2PBasisDevice&, ClientConnectState>(
      [&device, state](const Listener<P2PBasisDevice&, ClientConnectState>& listener) { listener(device, state); });
}

QCoro::Task<ClientConnectState> P2PConnect::p2pConnect(int connectType, int p2pType, int attempts) {
  if (_p2pConnectState == ClientConnectState::CONNECT_STATUS_CONNECTING)
    co_return ClientConnectState::CONNECT_STATUS_CONNECTING;
  setP2PConnectState(ClientConnectState::CONNECT_STATUS_CONNECTING);
  CameraDevice& device = session();
  auto self = core::guard(&device);
  const std::optional<ClientHandle> handle = co_await device.getClientPtr();
  CORE_GUARD_OR_RETURN(self, ClientConnectState::CONNECT_STATUS_INVALID_CLIENT);
  std::optional<std::string> serviceParam;
  if (handle && *handle != 0) {
    serviceParam = co_await device.getServiceParam();
    CORE_GUARD_OR_RETURN(self, ClientConnectState::CONNECT_STATUS_INVALID_CLIENT);
    if (p2pType == 1) {
      const P2PAddressRecord record = readP2PAddressRecord(device.id);
      if (record.address) serviceParam = record.address;
    }
  }
  if (!handle || *handle == 0 || !serviceParam) {
    KQLog::error("p2pConnect " + device.id + ": no client handle or service parameter", kP2pLogTag);
    setP2PConnectState(ClientConnectState::CONNECT_STATUS_INVALID_CLIENT);
    co_return ClientConnectState::CONNECT_STATUS_INVALID_CLIENT;
  }
  auto attemptsTask = _beginConnect(handle, *serviceParam, attempts, connectType, p2pType);
  const ClientConnectState result = co_await std::move(attemptsTask);
  CORE_GUARD_OR_RETURN(self, result);
  if (result == ClientConnectState::CONNECT_STATUS_ONLINE) {
    device.p2pCommand().endPendingWaits();  // they belong to the session this one replaced
    _disconnectCompleter = std::make_shared<platform::SharedReply<bool>>();
    AppP2PApi::getInstance().setConnectListener(handle, [self](ClientConnectState state) {
      if (self) self->p2pConnect()._onConnectListener(state);
    });
  } else {
    startNetworkCheck(device);
  }
  setP2PConnectState(result);
  co_return result;
}

QCoro::Task<ClientConnectState> P2PConnect::_beginConnect(std::optional<int64_t> handle, std::string serviceParam,
                                                          int attempts, int connectType, int p2pType) {
  const BoolCompleter completer = std::make_shared<platform::SharedReply<bool>>();
  _connectCompleter = completer;
  setP2PConnectState(ClientConnectState::CONNECT_STATUS_CONNECTING);
  CameraDevice& device = session();
  auto self = core::guard(&device);
  ClientConnectState result = ClientConnectState::CONNECT_STATUS_CONNECT_TIMEOUT;
  for (int attempt = 0; attempt < std::max(attempts, 1); ++attempt) {
    auto call = AppP2PApi::getInstance().clientConnect(handle, serviceParam, connectType, p2pType);
    auto waited = waitAtMost(std::move(call), basedeps::clientDuration("linkAttemptMs"), &device);
    const auto answer = co_await std::move(waited);
    CORE_GUARD_OR_RETURN(self, result);
    if (!answer) result = ClientConnectState::CONNECT_STATUS_CONNECT_TIMEOUT;
    else if (!answer->ok()) result = ClientConnectState::CONNECT_STATUS_DISCONNECT;
    else result = *answer->value;
    if (result != ClientConnectState::CONNECT_STATUS_CONNECT_TIMEOUT) break;
  }
  completer->set(true);
  co_return result;
}

void P2PConnect::_onConnectListener(ClientConnectState state) {
  setP2PConnectState(state);
  if (state != ClientConnectState::CONNECT_STATUS_DISCONNECT) return;
  CameraDevice& device = session();
  auto self = core::guard(&device);
  [](CameraDevice* device, QPointer<CameraDevice> self) -> QCoro::Task<void> {
    const auto handle = device->clientPtr();
    co_await AppP2PApi::getInstance().clientDisconnect(handle);
    CORE_GUARD_OR_RETURN(self);
    P2PConnect& layer = device->p2pConnect();
    if (auto completer = std::exchange(layer._disconnectCompleter, nullptr)) completer->set(true);
  }(&device, self);
}

QCoro::Task<bool> P2PConnect::_waitConnected() {
  BoolCompleter completer = std::exchange(_connectCompleter, nullptr);
  if (!completer) co_return false;
  auto waited = waitAtMost(awaitCompleter(completer), basedeps::clientDuration("linkWaitMs"), &session());
  const auto done = co_await std::move(waited);
  co_return done.value_or(false);
}

QCoro::Task<bool> P2PConnect::_waitDisconnected() {
  // The completer stays in place while waiting: the link listener completes it when
  // the report comes (taking it away here would leave the report nothing to complete).
  BoolCompleter completer = _disconnectCompleter;
  if (!completer) co_return true;
  auto self = core::guard(&session());
  auto waited = waitAtMost(awaitCompleter(completer), basedeps::clientDuration("linkWaitMs"), &session());
  const auto done = co_await std::move(waited);
  CORE_GUARD_OR_RETURN(self, false);
  if (_disconnectCompleter == completer) _disconnectCompleter = nullptr;
  co_return done.value_or(false);
}

QCoro::Task<void> P2PConnect::tearDown() {
  if (auto completer = std::exchange(_disconnectCompleter, nullptr)) completer->set(false);
  co_return;
}

QCoro::Task<bool> P2PConnect::disconnect() {
  CameraDevice& device = session();
  if (device.id.find('_') != std::string::npos) co_return false;
  auto self = core::guard(&device);
  const std::optional<ClientHandle> handle = co_await device.getClientPtr();
  CORE_GUARD_OR_RETURN(self, false);
  AppP2PApi::getInstance().clientConnectBreak(handle);  // not awaited
  auto connected = _waitConnected();
  co_await std::move(connected);
  CORE_GUARD_OR_RETURN(self, false);
  bool answer = co_await AppP2PApi::getInstance().clientDisconnect(handle);
  CORE_GUARD_OR_RETURN(self, false);
  if (answer) {
    auto gone = _waitDisconnected();
    answer = co_await std::move(gone);
    CORE_GUARD_OR_RETURN(self, false);
    AppP2PApi::getInstance().removeConnectListener(handle);
  }
  co_return answer;
}

QCoro::Task<std::optional<int64_t>> P2PConnect::connectByTime(std::optional<int64_t> handle, int mode) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  const std::optional<std::string> serviceParam = co_await device.getServiceParam();
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  auto call = AppP2PApi::getInstance().clientCheckTimeout(handle, serviceParam.value_or(""), mode);
  auto waited = waitAtMost(std::move(call), basedeps::clientDuration("linkWaitMs"), &device);
  const auto answer = co_await std::move(waited);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!answer) co_return kNoAnswerInTime;
  if (!answer->ok() || !*answer->value) co_return std::nullopt;
  int64_t value = **answer->value;
  if (mode == kLastContactMode && value >= 0) value = core::Clock::instance().nowMsSinceEpoch() / 1000 - value;
  co_return value;
}

QCoro::Task<ClientWakeupState> P2PConnect::checkWakeupStake(std::string deviceId) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  const std::optional<ClientHandle> handle = co_await device.getClientPtr();
  CORE_GUARD_OR_RETURN(self, ClientWakeupState::WAKEUP_STATUS_NONE);
  std::optional<std::string> serviceParam = co_await device.getServiceParam();
  CORE_GUARD_OR_RETURN(self, ClientWakeupState::WAKEUP_STATUS_NONE);
  const P2PAddressRecord record = readP2PAddressRecord(device.id);
  if (record.isObject) {
    if (record.address) serviceParam = record.address;
    if (record.did) deviceId = *record.did;
  }
  auto query = AppP2PApi::getInstance().clientGetDevInfo(handle, deviceId, serviceParam.value_or(""));
  const auto answer = co_await std::move(query);
  CORE_GUARD_OR_RETURN(self, ClientWakeupState::WAKEUP_STATUS_NONE);
  co_return answer.ok() ? *answer.value : ClientWakeupState::WAKEUP_STATUS_NONE;
}

}  // namespace device
