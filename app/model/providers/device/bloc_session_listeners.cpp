#include "model/providers/device/bloc_session_listeners.h"

#include "device/camera_device/camera_device.h"

namespace model {

void BlocSessionListeners::registerOn(device::CameraDevice& session) {
  const auto password = device::DevicePasswordListener::bind(this, &BlocSessionListeners::_cameraPasswordListener);
  const auto cache = device::CachePasswordListener::bind(this, &BlocSessionListeners::_cameraPasswordCacheListener);
  const auto connectType = device::ModePasswordListener::bind(this, &BlocSessionListeners::_cameraConnectTypeListener);
  session.removeListener(password);
  session.addListener(password);
  session.removeListener(cache);
  session.addListener(cache);
  session.removeListener(connectType);
  session.addListener(connectType);
  session.verifyListener = [this](device::CameraDevice& device) { return _cameraVerifyHandler(device); };
}

void BlocSessionListeners::_cameraPasswordListener(device::CameraDevice&, std::string) {}

void BlocSessionListeners::_cameraPasswordCacheListener(device::CameraDevice&, std::string, std::string) {}

void BlocSessionListeners::_cameraConnectTypeListener(device::CameraDevice&, int, std::string) {}

QCoro::Task<bool> BlocSessionListeners::_cameraVerifyHandler(device::CameraDevice&) { co_return false; }

}  // namespace model
