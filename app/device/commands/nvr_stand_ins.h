// The NVR side of a camera session as far as the connection and the lifecycle call
// it: the NVR connect, its heartbeat and its device information. Until the NVR
// family fills them these only log.
#pragma once

#include "device/camera_device/device_layer.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class WakeupCommandnvr : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "WakeupCommandnvr";
  explicit WakeupCommandnvr(CameraDevice& session) : DeviceLayer(session) {}

  void connectNVRDevice();
  // Seconds between the keep-alives an NVR gets.
  static constexpr int kHeartbeatSeconds = 60;
  void keepAliveBynvr(int time);
  void cancelKeepAliveBynvr();
  void devInfoBynvr();
  bool heartbeatRunning() const { return heartbeat_; }

 private:
  bool heartbeat_ = false;
};

}  // namespace device
