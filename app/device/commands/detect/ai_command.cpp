#include "device/commands/detect/ai_command.h"

#include <QCoroTask>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/camera_command.h"
#include "device/commands/detect/ai_custom_sound.h"
#include "device/commands/detect/ai_detect.h"
#include "device/commands/detect/ai_detect_v2.h"
#include "device/commands/detect/ai_human_commands.h"
#include "device/records/status_result.h"

namespace device {

AICommand::AICommand(CameraDevice& session) : DeviceLayer(session) {}
AICommand::~AICommand() = default;

QCoro::Task<std::shared_ptr<StatusResult>> AICommand::getStatus(bool useCache, std::optional<int> currentChns,
                                                                std::chrono::seconds timeInterval) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto query = device.layer<CameraCommand>()->getStatus(useCache, currentChns, timeInterval);
  std::shared_ptr<StatusResult> record = co_await std::move(query);
  CORE_GUARD_OR_RETURN(self, std::shared_ptr<StatusResult>());
  if (record) setCameraCommand(*record);
  co_return record;
}

void AICommand::setCameraCommand(const StatusResult& status) {
  CameraDevice& device = session();
  if (!humanTracking && status.support_humanDetect == "1") humanTracking = std::make_unique<HumanTracking>(device);
  if (!humanFraming && status.support_humanoidFrame == "1") humanFraming = std::make_unique<HumanFraming>(device);
  if (!humanZoom && status.support_humanoid_zoom == "1") humanZoom = std::make_unique<HumanZoom>(device);
  if (!customSound && status.support_voiceTypedef == "1") customSound = std::make_unique<CustomSound>(device);
  if (!aiDetect && status.support_mode_AiDetect) aiDetect = std::make_unique<AiDetect>(device);
  if (!aiDetectV2) aiDetectV2 = std::make_unique<AiDetectV2>(device);
}

}  // namespace device
