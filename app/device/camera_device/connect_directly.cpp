// The direct connect of a device being added: one login with the factory password
// over the 4G mode, and the capability values of its reply.
#include <QCoroTask>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/camera_device/connect_mode.h"
#include "device/commands/status_command.h"
#include "device/commands/wakeup_command.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/records/record_values.h"
#include "device/records/status_result.h"
#include "logging/kq_log.h"

namespace device {
namespace {

using S = CameraConnectState;

constexpr const char* kDirectLogTag = "P2P";
constexpr int kDirectP2PType = 0;
constexpr int kDirectAttempts = 2;
constexpr int kLowestAcceptedVerdict = -4;

// The multi-sensor stream value a split-screen device reports as.
std::string sensorStreamFor(const StatusResult& reply) {
  const std::string stream = reply.support_mutil_sensor_stream.value_or("");
  if (reply.splitScreen == "1") return stream == "3" || stream == "4" ? "4" : "3";
  if (reply.splitScreen == "2") return "4";
  return stream;
}

}  // namespace

QCoro::Task<CameraConnectState> CameraDevice::connectDirectly() {
  if (_destroyFlag) co_return S::disconnect;
  addSimIll = false;
  if (isBack) co_return S::disconnect;
  if (_connectState == S::connecting || _connectState == S::logging || _connectState == S::connected)
    co_return _connectState;

  auto self = core::guard(this);
  wakeup_->requestWakeup();
  setConnectState(S::connecting);
  _connectExitFlag = false;
  if (isVirtualId) {
    auto asking = getClientId();
    const std::optional<std::string> clientId = co_await std::move(asking);
    CORE_GUARD_OR_RETURN(self, S::disconnect);
    if (!clientId) {
      setConnectState(S::timeout);
      co_return S::timeout;
    }
  }
  auto linking = p2pConnect_->p2pConnect(kModeLowPower, kDirectP2PType, kDirectAttempts);
  const ClientConnectState link = co_await std::move(linking);
  CORE_GUARD_OR_RETURN(self, S::disconnect);
  if (link != ClientConnectState::CONNECT_STATUS_ONLINE) {
    const S state = _getConnectState();
    setConnectState(state);
    co_return state;
  }

  auto listening = p2pCommand_->setCommandListener();
  co_await std::move(listening);
  CORE_GUARD_OR_RETURN(self, S::disconnect);
  setConnectState(S::logging);
  auto logging = _login(1, StatusCommand::factoryPassword());
  const std::shared_ptr<StatusResult> reply = co_await std::move(logging);
  CORE_GUARD_OR_RETURN(self, S::disconnect);

  const std::string verdict = reply->result.value_or("");
  KQLog::file("connectDirectly " + id + " verdict " + verdict, kDirectLogTag);
  if (verdict == "-1" || verdict == "-2" || verdict == "-3") {
    disconnect();
    setConnectState(S::password);
    co_return S::password;
  }
  if (verdict == "-4") {
    addSimIll = true;
  } else if (verdict == "0") {
    support_area = wholeOrZero(reply->support_area);
    if (wholeOrZero(reply->current_users) > wholeOrZero(reply->max_support_users)) {
      setConnectState(S::maxUser);
      co_return S::maxUser;
    }
  } else {
    // An unanswered login has no verdict and reads as 0, like any verdict from -4 up.
    const std::optional<int64_t> number = reply->result ? parseWholeNumber(verdict) : std::optional<int64_t>(0);
    if (number && *number < kLowestAcceptedVerdict) {
      disconnect();
      setConnectState(S::password);
      co_return S::password;
    }
    setConnectState(S::timeout);
    co_return S::timeout;
  }

  cache_supportPinInPic = reply->support_pininpic.value_or("");
  cache_supportMutilSensorStream = sensorStreamFor(*reply);
  cache_supportFireSmoke = reply->support_fire_smoke;
  cache_support_mode_AiDetect = reply->support_mode_AiDetect;
  cache_support_lamp_remind = reply->lamp_remind;
  cache_support_bird_recognition = reply->support_bird_recognition;
  cache_support_mqtt_add_bind = reply->support_mqtt_add_bind;
  if (reply->support_4G_module && *reply->support_4G_module != "0") support_sim_card = true;
  setConnectState(S::connected);
  co_return S::connected;
}

}  // namespace device
