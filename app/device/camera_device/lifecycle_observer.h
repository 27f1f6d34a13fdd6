// The session's app-lifecycle layer: while observing, the application-state source
// the page controllers use (core::FullLifeCycleController) reports each change to the
// session. UI thread only.
#pragma once

#include <memory>

#include "device/camera_device/camera_states.h"
#include "device/camera_device/device_layer.h"

namespace device {

class AppLifecycleObserver : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "AppLifecycleObserver";
  explicit AppLifecycleObserver(CameraDevice& session);
  ~AppLifecycleObserver() override;

  void observe();
  void stopObserving();
  bool observing() const { return static_cast<bool>(observer_); }
  // A state change as the application-state source reports it (tests call it too).
  void report(AppLifecycleState state);

 private:
  class Observer;
  std::unique_ptr<Observer> observer_;
};

}  // namespace device
