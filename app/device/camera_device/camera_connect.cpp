// The connection and login state machine of a camera session.
#include <QCoroTask>
#include <QDateTime>
#include <QRandomGenerator>
#include <array>
#include <cstdio>

#include "core/clock.h"
#include "core/coro.h"
#include "basedeps/durations.h"
#include "device/camera_device/camera_device.h"
#include "device/camera_device/connect_mode.h"
#include "device/commands/camera_command.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/commands/status_command.h"
#include "device/commands/wakeup_command.h"
#include "device/device_cgi_manager.h"
#include "device/p2p_device/p2p_address_record.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/records/record_values.h"
#include "device/records/status_result.h"
#include "device/wakeup/device_wakeup_server.h"
#include "logging/kq_log.h"
#include "platform/user_manager.h"

namespace device {
namespace {

using S = CameraConnectState;
using C = ClientConnectState;

constexpr const char* kTag = "P2P";
constexpr int64_t kOfflineAfterSeconds = 300;
constexpr int kRounds = 4;
constexpr int kLoginTries = 4;
constexpr const char* kCachePasswordKind = "123";
constexpr const char* kOfflineTimeFormat = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kNoClientIdOfflineTime = "-10";

// The session state each P2P link state maps to, by the link state's code.
constexpr std::array<S, kClientConnectStateCount> kStateOfLink{
    S::offline,     // INVALID_CLIENT
    S::connecting,  // CONNECTING
    S::connecting,  // INITIALING
    S::connecting,  // ONLINE
    S::disconnect,  // CONNECT_FAILED
    S::disconnect,  // DISCONNECT
    S::offline,     // INVALID_ID
    S::offline,     // OFFLINE
    S::timeout,     // CONNECT_TIMEOUT
    S::maxUser,     // MAX_SESSION
    S::offline,     // MAX
    S::none,        // REMOVE_CLOSE
};

// The bounds of the eight draws of a random password.
constexpr std::array<uint32_t, 8> kPasswordDrawBounds{255, 100, 157, 127, 69, 1111, 200, 40};

bool isPasswordVerdict(const std::string& verdict) { return verdict == "-1" || verdict == "-2" || verdict == "-3"; }

std::string localTimeText(int64_t secondsSinceEpoch) {
  return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(kOfflineTimeFormat).toStdString();
}

}  // namespace

std::string CameraDevice::getRandomPassword() {
  std::string out;
  for (const uint32_t bound : kPasswordDrawBounds) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%x", QRandomGenerator::system()->bounded(bound));
    out += digits;
  }
  return out;
}

CameraConnectState CameraDevice::_getConnectState() const {
  const auto code = static_cast<size_t>(p2pConnect_->p2pConnectState());
  return code < kStateOfLink.size() ? kStateOfLink[code] : S::offline;
}

Listener<P2PBasisDevice&, ClientConnectState> CameraDevice::linkListener() {
  return Listener<P2PBasisDevice&, ClientConnectState>::bind(this, &CameraDevice::_connectStateListener);
}

void CameraDevice::_connectStateListener(P2PBasisDevice&, ClientConnectState state) {
  const bool nvr = model == "NVR";
  if (nvr && id.find('_') == std::string::npos && _ignoreNextNvrDisconnect && state == C::CONNECT_STATUS_DISCONNECT) {
    _ignoreNextNvrDisconnect = false;
    return;
  }
  setConnectState(_getConnectState());
  if (state == C::CONNECT_STATUS_REMOVE_CLOSE) {
    core::Clock::instance().singleShot(basedeps::clientDuration("sessionReconnectDelayMs"), this, [this, nvr] {
      if (nvr && !isOnlineEnd) core::launch(connectNVRDevice(), "connectNVRDevice");
      isOnlineEnd = true;
    });
  }
  if (_lifecycleState == AppLifecycleState::resumed && state == C::CONNECT_STATUS_DISCONNECT &&
      DeviceWakeUpServer::getInstance().checkAutoWakeup(id).value_or(false)) {
    connect();
  }
}

QCoro::Task<bool> CameraDevice::disconnect() {
  _connectExitFlag = true;
  if (_destroyFlag) co_return true;
  co_return co_await p2pConnect_->disconnect();
}

QCoro::Task<std::shared_ptr<StatusResult>> CameraDevice::_login(int tries, std::string loginPassword) {
  auto result = std::make_shared<StatusResult>();
  if (userid == 0) {
    if (const auto user = platform::UserManager::getInstance().currentUser()) userid = static_cast<int>(user->id);
  }
  const std::string user = "admin&userId=" + std::to_string(userid);
  auto self = core::guard(this);
  for (int attempt = 0; attempt < tries && !_connectExitFlag && !_destroyFlag; ++attempt) {
    auto login = layer<StatusCommand>()->login(user, loginPassword);
    result = co_await std::move(login);
    CORE_GUARD_OR_RETURN(self, result);
    if (result->isSuccess) break;
  }
  co_return result;
}

QCoro::Task<int> CameraDevice::_checkConnectType(int round, std::optional<std::string> clientId) {
  if (_destroyFlag) co_return connectType;
  auto self = core::guard(this);
  if (connectType == kModeAccessPoint) {
    if (setAptoWiFi) co_return kModeLowPower;
    auto asked = checkDeviceAp(id, password);
    const bool accessPoint = co_await std::move(asked);
    CORE_GUARD_OR_RETURN(self, connectType);
    if (accessPoint) co_return kModeAccessPoint;
    auto changing = changeClientId();
    co_await std::move(changing);
    CORE_GUARD_OR_RETURN(self, connectType);
  }
  ConnectModeFacts facts;
  facts.isVirtualId = isVirtualId;
  facts.clientId = std::move(clientId);
  facts.model = model;
  facts.lowPowerFlag = wholeOrZero(DeviceCgiManager::getInstance().getSupportLowpower(id));
  facts.asleep = wakeup_->wakeupState() == DeviceWakeupState::sleep;
  co_return connectModeFor(round, facts);
}

QCoro::Task<bool> CameraDevice::_checkOffline(std::optional<ClientHandle> handle) {
  if (_destroyFlag) co_return false;
  auto self = core::guard(this);
  auto asked = p2pConnect_->connectByTime(handle, connectP2PType);
  const std::optional<int64_t> age = co_await std::move(asked);
  CORE_GUARD_OR_RETURN(self, false);
  if (!age) co_return false;
  if (*age > kOfflineAfterSeconds) {
    verifyOffline = true;
    setConnectState(S::offline);
    offlineTime = localTimeText(core::Clock::instance().nowMsSinceEpoch() / 1000 - *age);
    const auto wake = wakeup_->wakeupState();
    if (wake == DeviceWakeupState::offline || wake == DeviceWakeupState::lowPowerOff) {
      const auto serverTime = DeviceWakeUpServer::getInstance().getDeviceOfflineTime(id);
      if (serverTime && *serverTime != 0) offlineTime = localTimeText(*serverTime);
    }
  }
  co_return *age > kOfflineAfterSeconds;
}

QCoro::Task<CameraConnectState> CameraDevice::connect(bool refactoryPwd, bool isMqttBind) {
  // Early answers.
  if (model == "NVR") co_return _connectState;
  if (_destroyFlag) co_return S::disconnect;
  if (isBack || isRemoteClose) co_return S::disconnect;
  if (_connectState == S::connecting || _connectState == S::logging || _connectState == S::connected)
    co_return _connectState;
  if (loseDeviceVuid) {
    setConnectState(S::password);
    co_return S::password;
  }

  // Preparation.
  setConnectState(S::connecting);
  _connectExitFlag = false;
  auto self = core::guard(this);
  auto idTask = getClientId();
  std::optional<std::string> clientId = co_await std::move(idTask);
  CORE_GUARD_OR_RETURN(self, S::disconnect);
  auto handleTask = getClientPtr();
  const std::optional<ClientHandle> handle = co_await std::move(handleTask);
  CORE_GUARD_OR_RETURN(self, S::disconnect);
  if (!handle || *handle == 0) {
    setConnectState(S::offline);
    if (isVirtualId && !clientId) offlineTime = kNoClientIdOfflineTime;
    co_return S::offline;
  }
  P2PAddressRecord record = readP2PAddressRecord(id);
  bool ownStack = record.present;
  if (verifyOffline && !ownStack) {
    auto check = _checkOffline(handle);
    const bool away = co_await std::move(check);
    CORE_GUARD_OR_RETURN(self, S::disconnect);
    if (away) co_return S::offline;
  }
  if (auto* status = layer<StatusCommand>()) {
    std::shared_ptr<StatusResult> latest;
    if (status->statusResult()) {
      latest = std::make_shared<StatusResult>(*status->statusResult());
      latest->batteryRate.reset();
      latest->isCharge.reset();
    }
    status->setStatusResult(std::move(latest));
  }
  removeListener(linkListener());
  int mode = connectType;

  // Rounds.
  ClientConnectState link = p2pConnect_->p2pConnectState();
  for (int round = 0; round < kRounds && !_connectExitFlag; ++round) {
    wakeup_->requestWakeup();
    const std::optional<DeviceWakeupState> wake = wakeup_->wakeupState();
    auto choosing = _checkConnectType(round, clientId);
    mode = co_await std::move(choosing);
    CORE_GUARD_OR_RETURN(self, S::disconnect);
    const P2PAddressRecord again = readP2PAddressRecord(id);
    if (again.present) {
      record = again;
      ownStack = true;
    }
    if (ownStack) {
      if (clientId && !clientId->starts_with("KQTK")) {
        auto switching = setTolmekClientId();
        co_await std::move(switching);
        CORE_GUARD_OR_RETURN(self, S::disconnect);
      }
      if (record.isObject && record.hasType) mode = record.type;
      auto connecting = p2pConnect_->p2pConnect(mode, 1, 1);
      link = co_await std::move(connecting);
      CORE_GUARD_OR_RETURN(self, S::disconnect);
      connectP2PType = 1;
    } else {
      if (connectP2PType == 1) {
        auto forgetting = setClientIdAndParam();
        co_await std::move(forgetting);
        CORE_GUARD_OR_RETURN(self, S::disconnect);
        auto refetch = getClientId();
        clientId = co_await std::move(refetch);
        CORE_GUARD_OR_RETURN(self, S::disconnect);
        auto creating = createClientPtr();
        co_await std::move(creating);
        CORE_GUARD_OR_RETURN(self, S::disconnect);
      }
      connectP2PType = 0;
      auto connecting = p2pConnect_->p2pConnect(mode, 0, 1);
      link = co_await std::move(connecting);
      CORE_GUARD_OR_RETURN(self, S::disconnect);
    }
    KQLog::file("connect " + id + " round " + std::to_string(round) + " mode " + std::to_string(mode) + " link " +
                    std::to_string(static_cast<int>(link)),
                kTag);
    const bool online = link == C::CONNECT_STATUS_ONLINE;
    if (!online && (!wake || wake == DeviceWakeupState::offline || wake == DeviceWakeupState::lowPowerOff)) {
      const bool check = (round == 0 && (mode == kModeLowPower || mode == kModeRecord)) ||
                         (round == 1 && mode != kModeAccessPoint);
      if (check) {
        auto checking = _checkOffline(clientPtr());  // the round may have replaced the handle
        const bool away = co_await std::move(checking);
        CORE_GUARD_OR_RETURN(self, S::disconnect);
        if (away) co_return S::offline;
      }
    }
    if (online) {
      if (setAptoWiFi) {
        mode = kModeLowPower;
      } else if (connectType == kModeAccessPoint && !ownStack) {
        auto asked = checkDeviceAp(id, password);
        const bool accessPoint = co_await std::move(asked);
        CORE_GUARD_OR_RETURN(self, S::disconnect);
        if (accessPoint) mode = kModeAccessPoint;
      }
      break;
    }
  }
  if (takesLastOwnFamilyTry(clientId) && link != C::CONNECT_STATUS_ONLINE) {
    auto connecting = p2pConnect_->p2pConnect(kModeOwnFamily, 0, 1);
    link = co_await std::move(connecting);
    CORE_GUARD_OR_RETURN(self, S::disconnect);
  }
  if (link != C::CONNECT_STATUS_ONLINE) {
    setConnectState(_getConnectState());
    co_return _connectState;
  }

  // Login.
  addListener(linkListener());
  auto listening = p2pCommand_->setCommandListener();
  co_await std::move(listening);
  CORE_GUARD_OR_RETURN(self, S::disconnect);
  setConnectState(S::logging);
  if (!refactoryPwd || (devicePwdFactory && mode != kModeAccessPoint)) refactoryPwd = false;
  const std::string firstPassword = refactoryPwd ? password : StatusCommand::factoryPassword();
  auto logging = _login(kLoginTries, firstPassword);
  std::shared_ptr<StatusResult> reply = co_await std::move(logging);
  CORE_GUARD_OR_RETURN(self, S::disconnect);
  if (reply->devtype == "nvr") {
    nvrStepsAfterLogin();
    setConnectState(S::connected);
    co_return S::connected;
  }
  if (!reply->isSuccess) {
    setConnectState(S::timeout);
    co_return S::timeout;
  }
  std::string verdict = reply->result.value_or("");
  bool cachedAccepted = false;
  if (verdict != "0" && verdict != "-4" && cachePwd && *cachePwd != password) {
    auto cached = _login(kLoginTries, *cachePwd);
    std::shared_ptr<StatusResult> second = co_await std::move(cached);
    CORE_GUARD_OR_RETURN(self, S::disconnect);
    if (!second->isSuccess) {
      setConnectState(S::timeout);
      co_return S::timeout;
    }
    reply = std::move(second);
    verdict = reply->result.value_or("");
    cachedAccepted = verdict == "0";
  }
  if (verdict == "-4") {
    setConnectState(S::illegal);
    co_return S::illegal;
  }
  if (isPasswordVerdict(verdict)) {
    const bool ownId = reply->realdeviceid == id;
    if (verdict == "-1" && ownId && isMqttBind) {
      devicePwdFactory = false;
      auto leaving = disconnect();
      co_await std::move(leaving);
      CORE_GUARD_OR_RETURN(self, S::disconnect);
      co_return _connectState;
    }
    if (reply->pwdfactory == "1" && ownId) {
      // The device was reset to its factory password: log in again with it shortly.
      devicePwdFactory = !isMqttBind;
      disconnect();
      core::Clock::instance().singleShot(basedeps::clientDuration("sessionReconnectDelayMs"), this, [this, isMqttBind] {
        if (isOnlineEnd) return;
        connect(isMqttBind, isMqttBind);
        isOnlineEnd = true;
      });
      co_return _connectState;
    }
    // Refused with the session's password, or with the factory password on a device
    // that does not say it has it: either way the password is what is wrong.
    setConnectState(S::password);
    co_return S::password;
  }
  auto accepting = acceptLogin(reply, mode, refactoryPwd, isMqttBind, cachedAccepted);
  const S state = co_await std::move(accepting);
  co_return state;
}

QCoro::Task<CameraConnectState> CameraDevice::acceptLogin(std::shared_ptr<StatusResult> reply, int mode,
                                                          bool refactoryPwd, bool isMqttBind, bool cachedAccepted) {
  auto self = core::guard(this);
  if (isVirtualId && reply->kqdeviceid) saveKqDeviceid(id, reply->kqdeviceid);
  isOnlineEnd = true;
  if (wholeOrZero(reply->current_users) > wholeOrZero(reply->max_support_users)) {
    setConnectState(S::maxUser);
    co_return S::maxUser;
  }
  if (isVirtualId && reply->realdeviceid && *reply->realdeviceid != id) {
    setConnectState(S::password);
    co_return S::password;
  }
  if (isVirtualId && reply->support_vuid == "0") {
    loseDeviceVuid = true;
    setConnectState(S::password);
    co_return S::password;
  }
  if (reply->DualAuthentication && *reply->DualAuthentication != "0" && verifyListener) {
    auto verifying = verifyListener(*this);
    const bool verified = co_await std::move(verifying);
    CORE_GUARD_OR_RETURN(self, S::disconnect);
    if (!verified) {
      auto leaving = disconnect();
      co_await std::move(leaving);
      CORE_GUARD_OR_RETURN(self, S::disconnect);
      setConnectState(S::disconnect);
      co_return S::disconnect;
    }
  }
  if (cachedAccepted) {
    const std::string accepted = *cachePwd;
    notifyListeners<CameraDevice&, std::string>(
        [this, accepted](const DevicePasswordListener& listener) { listener(*this, accepted); });
    password = accepted;
  }
  const bool mqttBind = isMqttBind || reply->support_mqtt_add_bind == "1";
  if (mqttBind) {
    if (!DeviceCgiManager::getInstance().setSupportMqttBind(id)) KQLog::file("setSupportMqttBind failed " + id, kTag);
  } else {
    auto replacing = replaceFactoryPassword(mode, refactoryPwd);
    co_await std::move(replacing);
    CORE_GUARD_OR_RETURN(self, S::disconnect);
  }
  setConnectState(S::connected);
  offlineTime.clear();
  devicePwdFactory = false;
  if (password != StatusCommand::factoryPassword() && !cachedAccepted && !mqttBind) {
    const std::string current = password;
    notifyListeners<CameraDevice&, std::string, std::string>([this, current](const CachePasswordListener& listener) {
      listener(*this, current, kCachePasswordKind);
    });
  }
  wakeup_->keepAlive(id);
  auto queries = queriesAfterLogin(reply);
  co_await std::move(queries);
  CORE_GUARD_OR_RETURN(self, S::disconnect);
  co_return _connectState;
}

QCoro::Task<void> CameraDevice::replaceFactoryPassword(int mode, bool refactoryPwd) {
  auto self = core::guard(this);
  CameraCommand* admin = layer<CameraCommand>();
  if (!refactoryPwd) {
    // The login used the factory password: the device takes the session's password.
    auto setting = admin->updateAdminPassword(password, userid);
    co_await std::move(setting);
    CORE_GUARD_OR_RETURN(self);
    auto relogin = _login(1, password);
    co_await std::move(relogin);
    CORE_GUARD_OR_RETURN(self);
    const std::string current = password;
    notifyListeners<CameraDevice&, int, std::string>(
        [this, mode, current](const ModePasswordListener& listener) { listener(*this, mode, current); });
  }
  if (password != StatusCommand::factoryPassword() || !(editPassword || mode != connectType)) co_return;
  const std::string fresh = getRandomPassword();
  notifyListeners<CameraDevice&, std::string, std::string>(
      [this, fresh](const CachePasswordListener& listener) { listener(*this, fresh, kCachePasswordKind); });
  auto setting = admin->updateAdminPassword(fresh, userid);
  co_await std::move(setting);
  CORE_GUARD_OR_RETURN(self);
  auto relogin = _login(1, fresh);
  co_await std::move(relogin);
  CORE_GUARD_OR_RETURN(self);
  password = fresh;
  if (mode == connectType) {
    notifyListeners<CameraDevice&, std::string>(
        [this, fresh](const DevicePasswordListener& listener) { listener(*this, fresh); });
  } else {
    notifyListeners<CameraDevice&, int, std::string>(
        [this, mode, fresh](const ModePasswordListener& listener) { listener(*this, mode, fresh); });
  }
}

}  // namespace device
