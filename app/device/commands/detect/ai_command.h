// The AI layer of a camera session: its status query runs the camera layer's (which
// reads the status and runs the creation pass), then makes the AI feature objects the
// status flags call for. Each is made once and kept for the session's life; a flag
// that later reads otherwise removes nothing. UI thread only.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "device/camera_device/device_layer.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

struct StatusResult;
class HumanTracking;
class HumanFraming;
class HumanZoom;
class CustomSound;
class AiDetect;
class AiDetectV2;

class AICommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "AICommand";
  explicit AICommand(CameraDevice& session);
  ~AICommand() override;

  QCoro::Task<std::shared_ptr<StatusResult>> getStatus(bool useCache, std::optional<int> currentChns = std::nullopt,
                                                       std::chrono::seconds timeInterval = std::chrono::seconds(1));
  // Makes the missing AI feature objects the record's flags call for; aiDetectV2 always.
  void setCameraCommand(const StatusResult& status);

  std::unique_ptr<HumanTracking> humanTracking;
  std::unique_ptr<HumanFraming> humanFraming;
  std::unique_ptr<HumanZoom> humanZoom;
  std::unique_ptr<CustomSound> customSound;
  std::unique_ptr<AiDetect> aiDetect;
  std::unique_ptr<AiDetectV2> aiDetectV2;
};

}  // namespace device
