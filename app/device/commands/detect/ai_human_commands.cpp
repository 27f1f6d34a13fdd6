#include "device/commands/detect/ai_human_commands.h"

#include <QCoroTask>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/command_request.h"
#include "device/commands/detect/detect_request.h"
#include "device/p2p_device/p2p_command.h"

namespace device {
namespace {

constexpr int kTrackingCmd = 2127;
constexpr int kSet = 0;
constexpr int kRead = 1;

// Writes one cmd/command request and, from a successful reply, takes `name` into
// `field`; a refusal keeps the state the camera reported last.
QCoro::Task<bool> humanExchange(CameraDevice& device, int cmd, int command, std::optional<std::string> text,
                           int& field, const char* name, const char* record) {
  auto self = core::guard(&device);
  auto pending = detect::request(device, std::move(text), detect::transReply(cmd, command));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !detect::resultZero(*map)) co_return false;
  field = detect::numberOrZero(*map, name, record);
  co_return true;
}

// Writes the text and notes whether the gate took it.
QCoro::Task<bool> writeNoting(CameraDevice& device, std::string text, std::shared_ptr<bool> written) {
  auto writing = device.writeCgi(std::move(text));
  const bool accepted = co_await std::move(writing);
  *written = accepted;
  co_return accepted;
}

}  // namespace

QCoro::Task<bool> HumanTracking::setHumanTracking(int enable) {
  return humanExchange(_command, kTrackingCmd, kSet, detect::transCmd(kTrackingCmd, kSet).add("enable", enable).build(),
                  humanTrackingEnable, "enable", "HumanTracking");
}

QCoro::Task<bool> HumanTracking::getHumanTracking(TrackStatusCallback onStatus) {
  CameraDevice& device = _command;
  auto self = core::guard(&device);
  auto written = std::make_shared<bool>(false);
  auto send = [device = &device, written] {
    return writeNoting(*device, *detect::transCmd(kTrackingCmd, kRead).build(), written);
  };
  auto pending = device.p2pCommand().sendAndWait(std::move(send), detect::transReply(kTrackingCmd, kRead),
                                                 kDefaultReplyWait);
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!*written) co_return false;
  device.p2pCommand().removeCallback(kTransCmdId);
  device.p2pCommand().addCallback(kTransCmdId, [this, onStatus](int, const CommandResult& unclaimed) {
    const ReplyMap map = unclaimed.getMap();
    if (!map.contains("track_status")) return;
    humanTrackStatus = detect::numberOrZero(map, "track_status", "HumanTracking");
    if (onStatus) onStatus(humanTrackStatus);
  });
  if (!reply.isSuccess) co_return false;
  const ReplyMap map = reply.getMap();
  humanTrackingEnable = detect::numberOrZero(map, "enable", "HumanTracking");
  humanTrackStatus = detect::numberOrZero(map, "track_status", "HumanTracking");
  co_return detect::resultZero(map);
}

QCoro::Task<bool> HumanFraming::setHumanFraming(int enable) {
  return humanExchange(_command, detect::kHumanCmd, kSet, detect::transCmd(detect::kHumanCmd, kSet).add("bHumanoidFrame", enable).build(),
                  humanFrameEnable, "bHumanoidFrame", "HumanFraming");
}
QCoro::Task<bool> HumanFraming::getHumanFraming() {
  return humanExchange(_command, detect::kHumanCmd, kRead, detect::transCmd(detect::kHumanCmd, kRead).build(), humanFrameEnable,
                  "bHumanoidFrame", "HumanFraming");
}

QCoro::Task<bool> HumanZoom::setHumanZoom(int enable) {
  return humanExchange(_command, detect::kHumanCmd, kSet, detect::transCmd(detect::kHumanCmd, kSet).add("humanoid_zoom", enable).build(),
                  humanZoomEnable, "humanoid_zoom", "HumanZoom");
}
QCoro::Task<bool> HumanZoom::getHumanZoom() {
  return humanExchange(_command, detect::kHumanCmd, kRead, detect::transCmd(detect::kHumanCmd, kRead).build(), humanZoomEnable,
                  "humanoid_zoom", "HumanZoom");
}

}  // namespace device
