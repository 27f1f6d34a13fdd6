// DeviceBloc's session listeners: they follow a device's password and connect type and
// answer its dual-authentication question. Registered remove-then-add on every entry's
// session by the list fetch.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <string>

namespace device {
class CameraDevice;
}

namespace model {

class DeviceBloc;

class BlocSessionListeners : public QObject {
 public:
  explicit BlocSessionListeners(DeviceBloc& bloc) : bloc_(bloc) {}

  // Removes and adds the three listeners and sets the verify handler.
  void registerOn(device::CameraDevice& session);

  void _cameraPasswordListener(device::CameraDevice& session, std::string password);
  void _cameraPasswordCacheListener(device::CameraDevice& session, std::string password, std::string unused);
  void _cameraConnectTypeListener(device::CameraDevice& session, int connectType, std::string password);
  QCoro::Task<bool> _cameraVerifyHandler(device::CameraDevice& session);

 private:
  DeviceBloc& bloc_;
};

}  // namespace model
