// Whether a connected session's link still answers, and taking a dead one down. A link
// whose device stopped answering stays "connected" as long as its connections stay
// open, so a connect would answer at once without reaching the device: the pages ask
// this before they start a stream again over a session they found connected.
#include <QCoroTask>

#include "core/coro.h"
#include "basedeps/durations.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/wakeup_command.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/p2p_device/p2p_log_tag.h"
#include "logging/kq_log.h"

namespace device {

QCoro::Task<bool> CameraDevice::answersOnItsLink() {
  if (_destroyFlag || _connectState != CameraConnectState::connected ||
      p2pConnect_->p2pConnectState() != ClientConnectState::CONNECT_STATUS_ONLINE)
    co_return false;
  auto self = core::guard(this);
  const auto wait =
      std::max(std::chrono::ceil<std::chrono::seconds>(basedeps::clientDuration("linkLivenessAnswerMs")), std::chrono::seconds(1));
  bool answered = false;
  if (model == "NVR") {
    auto asking = layer<WakeupCommandnvr>()->sendHeartbeat(wait);
    answered = co_await std::move(asking);
  } else {
    auto asking = wakeup_->sendKeepAlive(wait);
    answered = co_await std::move(asking);
  }
  CORE_GUARD_OR_RETURN(self, false);
  if (!answered) KQLog::file("link of " + id + " does not answer", kP2pLogTag);
  co_return answered;
}

QCoro::Task<void> CameraDevice::dropDeadLink() {
  if (_destroyFlag) co_return;
  auto self = core::guard(this);
  KQLog::file("dropping the dead link of " + id, kP2pLogTag);
  wakeup_->cancelKeepAlive();
  if (auto* nvr = layer<WakeupCommandnvr>()) nvr->cancelKeepAliveBynvr();
  _ignoreNextNvrDisconnect = false;
  auto leaving = disconnect();
  (void)co_await std::move(leaving);
  CORE_GUARD_OR_RETURN(self);
  // The plugin's report of the closed link may not have come: the link is down either way.
  if (p2pConnect_->p2pConnectState() == ClientConnectState::CONNECT_STATUS_ONLINE)
    p2pConnect_->setP2PConnectState(ClientConnectState::CONNECT_STATUS_DISCONNECT);
  setConnectState(CameraConnectState::disconnect);
}

}  // namespace device
