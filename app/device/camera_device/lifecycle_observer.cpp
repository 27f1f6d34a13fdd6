#include "device/camera_device/lifecycle_observer.h"

#include "core/controller.h"
#include "device/camera_device/camera_device.h"

namespace device {

class AppLifecycleObserver::Observer : public core::FullLifeCycleController {
 public:
  explicit Observer(AppLifecycleObserver& layer) : layer_(layer) {}
  void onResumed() override { layer_.report(AppLifecycleState::resumed); }
  void onInactive() override { layer_.report(AppLifecycleState::inactive); }
  void onHidden() override { layer_.report(AppLifecycleState::hidden); }
  void onPaused() override { layer_.report(AppLifecycleState::paused); }
  void onDetached() override { layer_.report(AppLifecycleState::detached); }

 private:
  AppLifecycleObserver& layer_;
};

AppLifecycleObserver::AppLifecycleObserver(CameraDevice& session) : DeviceLayer(session) {}
AppLifecycleObserver::~AppLifecycleObserver() = default;

void AppLifecycleObserver::observe() {
  if (!observer_) observer_ = std::make_unique<Observer>(*this);
}

void AppLifecycleObserver::stopObserving() { observer_.reset(); }

void AppLifecycleObserver::report(AppLifecycleState state) {
  if (observer_) session().didChangeAppLifecycleState(state);
}

}  // namespace device
