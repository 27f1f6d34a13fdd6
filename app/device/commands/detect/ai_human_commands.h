// Human tracking (cmd 2127), human framing and human zoom (cmd 2126) of a camera:
// feature objects the AI layer makes from the status flags. A reply value that is not
// a whole number reads as 0. UI thread only.
#pragma once

#include <functional>

#include "device/commands/feature_command.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class HumanTracking : public FeatureCommand {
 public:
  using TrackStatusCallback = std::function<void(int trackStatus)>;
  explicit HumanTracking(CameraDevice& command) : FeatureCommand(command, "HumanTracking") {}

  QCoro::Task<bool> setHumanTracking(int enable);
  // Once the query was written, the session's standing handler of 0x60D1 becomes the
  // tracking listener: every unclaimed reply carrying "track_status" updates
  // humanTrackStatus and reaches `onStatus`.
  QCoro::Task<bool> getHumanTracking(TrackStatusCallback onStatus);

  int humanTrackingEnable = 0;
  int humanTrackStatus = 0;
};

class HumanFraming : public FeatureCommand {
 public:
  explicit HumanFraming(CameraDevice& command) : FeatureCommand(command, "HumanFraming") {}
  QCoro::Task<bool> setHumanFraming(int enable);
  QCoro::Task<bool> getHumanFraming();
  int humanFrameEnable = 0;
};

class HumanZoom : public FeatureCommand {
 public:
  explicit HumanZoom(CameraDevice& command) : FeatureCommand(command, "HumanZoom") {}
  QCoro::Task<bool> setHumanZoom(int enable);
  QCoro::Task<bool> getHumanZoom();
  int humanZoomEnable = 0;
};

}  // namespace device
