// The NVR's own road: one P2P attempt pair, one NVR login with the NVR's verdicts,
// the heartbeat as keep-alive; and the steps of adding an NVR to the account.
#include <QCoroTask>
#include <array>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/camera_command.h"
#include "device/commands/status_command.h"
#include "device/commands/wakeup_command.h"
#include "device/device_cgi_manager.h"
#include "device/device_config.h"
#include "device/device_event_bus.h"
#include "device/nvr/nvr_requests.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/p2p_device/p2p_address_record.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/p2p_device/p2p_log_tag.h"
#include "device/records/record_values.h"
#include "device/records/status_result.h"
#include "logging/kq_log.h"

namespace device {
namespace {

using S = CameraConnectState;
using C = ClientConnectState;
using NvrConnectReply = platform::SharedReply<CameraConnectState>;

constexpr int kNvrDefaultMode = 126;
constexpr int kNvrFallbackMode = 0;
constexpr int kConnectAttempts = 2;
constexpr int kFirstLoginTries = 3;

struct NvrVerdict {
  std::string_view verdict;
  CameraConnectState state;
};

// The NVR login's verdicts; any other (no reply included) is a time-out.
constexpr std::array<NvrVerdict, 5> kNvrVerdicts{{
    {"0", S::connected},
    {"-10000", S::password},
    {"-20001", S::illegal},
    {"-20002", S::none},
    {"-20004", S::maxUser},
}};

CameraConnectState stateOfVerdict(const std::optional<std::string>& verdict) {
  for (const NvrVerdict& row : kNvrVerdicts)
    if (verdict && *verdict == row.verdict) return row.state;
  return S::timeout;
}

bool linkFailed(C state) {
  return state == C::CONNECT_STATUS_CONNECT_FAILED || state == C::CONNECT_STATUS_DISCONNECT ||
         state == C::CONNECT_STATUS_CONNECT_TIMEOUT;
}

std::optional<int64_t> wholeOrNone(const std::optional<std::string>& text) {
  return text ? parseInt(*text) : std::nullopt;
}

}  // namespace

QCoro::Task<CameraConnectState> CameraDevice::connectNVRDevice(std::string psw) {
  std::shared_ptr<NvrConnectReply> pending = _nvrConnectCompleter;
  if (!pending) {
    pending = std::make_shared<NvrConnectReply>();
    _nvrConnectCompleter = pending;
    auto self = core::guard(this);
    nvrConnectSteps(std::move(psw)).then([self, pending](CameraConnectState state) {
      pending->set(state);
      if (self && self->_nvrConnectCompleter == pending) self->_nvrConnectCompleter.reset();
    });
  }
  auto awaiter = NvrConnectReply::wait(pending);
  co_return co_await awaiter;
}

CameraConnectState CameraDevice::setNvrState(CameraConnectState state) {
  setConnectState(state);
  return state;
}

QCoro::Task<CameraConnectState> CameraDevice::nvrConnectSteps(std::string psw) {
  // Early answers.
  if (_destroyFlag) co_return S::disconnect;
  if (id.find('_') != std::string::npos) co_return _connectState;
  if (isBack) co_return S::disconnect;
  if (_connectState == S::password || _connectState == S::illegal) co_return _connectState;
  const bool online = p2pConnect_->p2pConnectState() == C::CONNECT_STATUS_ONLINE;
  if (online && (_connectState == S::connecting || _connectState == S::logging || _connectState == S::connected))
    co_return _connectState;

  auto self = core::guard(this);
  try {
    _connectExitFlag = false;
    setConnectState(S::connecting);
    if (online) {
      // The report of the link going down that this causes is not a disconnect.
      _ignoreNextNvrDisconnect = true;
      auto leaving = p2pConnect_->disconnect();
      co_await std::move(leaving);
      CORE_GUARD_OR_RETURN(self, S::disconnect);
    }
    wakeup_->requestWakeup();
    removeListener(linkListener());

    const P2PAddressRecord record = readP2PAddressRecord(id);
    const int p2pType = record.present ? 1 : 0;
    const int mode = record.present && record.isObject && record.hasType ? record.type : kNvrDefaultMode;
    auto connecting = p2pConnect_->p2pConnect(mode, p2pType, kConnectAttempts);
    C link = co_await std::move(connecting);
    CORE_GUARD_OR_RETURN(self, S::disconnect);
    if (linkFailed(link)) {
      auto again = p2pConnect_->p2pConnect(kNvrFallbackMode, p2pType, kConnectAttempts);
      link = co_await std::move(again);
      CORE_GUARD_OR_RETURN(self, S::disconnect);
    }
    addListener(linkListener());
    KQLog::file("connectNVRDevice " + id + " mode " + std::to_string(mode) + " link " +
                    std::to_string(static_cast<int>(link)),
                kP2pLogTag);
    // The listener was away while the link failed, so the session takes the state here.
    if (link != C::CONNECT_STATUS_ONLINE) co_return setNvrState(_getConnectState());

    auto listening = p2pCommand_->setCommandListener();
    co_await std::move(listening);
    CORE_GUARD_OR_RETURN(self, S::disconnect);
    const std::string loginPassword = psw.empty() ? password : psw;
    auto logging = _loginByNvr(1, loginPassword);
    const std::shared_ptr<StatusResult> reply = co_await std::move(logging);
    CORE_GUARD_OR_RETURN(self, S::disconnect);

    auto* nvr = layer<WakeupCommandnvr>();
    const bool accepted = reply->result == "0";
    const int64_t channels = parseInt(reply->maxchn).value_or(0);
    if (accepted && channels > 0) {
      auto& cache = DeviceCgiManager::getInstance();
      const std::optional<int64_t> capacity = wholeOrNone(reply->maxdev);
      if (cache.getNvrChns(id) != channels || cache.getNvrMaxDev(id) != capacity) {
        const bool stored = cache.setNvrChns(id, channels) && cache.setNvrMaxDev(id, capacity);
        if (!stored) KQLog::file("connectNVRDevice " + id + ": channel counts not stored", kP2pLogTag);
        uiEventBus().fire(EventRefreshNvrChns{id});
      }
    }
    if (!accepted) {
      nvr->cancelKeepAliveBynvr();
      co_return setNvrState(stateOfVerdict(reply->isSuccess ? reply->result : std::nullopt));
    }
    nvr->keepAliveBynvr(WakeupCommandnvr::kHeartbeatSeconds);
    core::launch(nvr->devInfoBynvr(), "devInfoBynvr");
    co_return setNvrState(S::connected);
  } catch (const std::exception& error) {
    KQLog::error("connectNVRDevice " + id + " failed: " + error.what(), kP2pLogTag);
  }
  if (!self) co_return S::disconnect;
  co_return setNvrState(S::timeout);
}

QCoro::Task<std::shared_ptr<StatusResult>> CameraDevice::_loginByNvr(int tries, std::string loginPassword,
                                                                      std::optional<std::string> userId) {
  auto result = std::make_shared<StatusResult>();
  const std::string user = "admin&userId=" + userId.value_or(std::to_string(userid));
  auto self = core::guard(this);
  for (int attempt = 0; attempt < tries && !_connectExitFlag && !_destroyFlag; ++attempt) {
    auto login = layer<StatusCommand>()->loginByNvr(user, loginPassword);
    result = co_await std::move(login);
    CORE_GUARD_OR_RETURN(self, result);
    if (result->isSuccess) break;
  }
  co_return result;
}

QCoro::Task<bool> CameraDevice::nvrP2PConncect() {
  wakeup_->requestWakeup();
  _connectExitFlag = false;
  removeListener(linkListener());
  auto self = core::guard(this);
  auto connecting = p2pConnect_->p2pConnect(kNvrDefaultMode, 0, 1);
  C link = co_await std::move(connecting);
  CORE_GUARD_OR_RETURN(self, false);
  addListener(linkListener());
  if (link == C::CONNECT_STATUS_ONLINE) co_return true;
  auto again = p2pConnect_->p2pConnect(kNvrFallbackMode, 0, 1);
  link = co_await std::move(again);
  CORE_GUARD_OR_RETURN(self, false);
  co_return link == C::CONNECT_STATUS_ONLINE;
}

QCoro::Task<int> CameraDevice::loginNVRFirst(std::string loginPassword, std::string userId) {
  auto self = core::guard(this);
  core::launch(p2pCommand_->setCommandListener(), "setCommandListener");  // not awaited
  auto logging = _loginByNvr(kFirstLoginTries, std::move(loginPassword), std::move(userId));
  const std::shared_ptr<StatusResult> reply = co_await std::move(logging);
  CORE_GUARD_OR_RETURN(self, -1);
  if (!reply->isSuccess || !reply->result) co_return -1;
  const int64_t channels = parseInt(reply->maxchn).value_or(0);
  if (*reply->result == "0" && channels > 0) {
    auto& cache = DeviceCgiManager::getInstance();
    if (!cache.setNvrChns(id, channels) || !cache.setNvrMaxDev(id, wholeOrNone(reply->maxdev)))
      KQLog::file("loginNVRFirst " + id + ": channel counts not stored", kP2pLogTag);
  }
  const std::optional<int64_t> verdict = parseInt(*reply->result);
  if (!verdict || *verdict < INT32_MIN || *verdict > INT32_MAX) co_return -1;
  co_return static_cast<int>(*verdict);
}

QCoro::Task<bool> CameraDevice::nvrBinding(std::string authKey, int userId) {
  auto self = core::guard(this);
  auto enciphering = DeviceConfig::getInstance().encrypt(std::to_string(userId), password);
  const DeviceKeyAnswer security = co_await std::move(enciphering);
  CORE_GUARD_OR_RETURN(self, false);
  if (!security.value || !*security.value) {
    KQLog::file("nvrBinding " + id + ": the password could not be enciphered", kP2pLogTag);
    co_return false;
  }
  const std::string body = nvr_request::bindingBody(authKey, **security.value, userId);
  auto binding = layer<CameraCommand>()->set_ipc_binding(body);
  co_return co_await std::move(binding);
}

QCoro::Task<std::string> CameraDevice::getNvrBind(int userId) {
  auto asking = layer<WakeupCommandnvr>()->get_nvr_binding(userId);
  co_return co_await std::move(asking);
}

}  // namespace device
