// DeviceBloc's session listeners: they keep the cloud in step with a device's password
// (pending password stored encrypted, sent with "/device/v2/update" and dropped once a
// network-fresh list confirms it), keep the cached local password, upload a local
// access-point device once it is reachable (asking the reset service when the device
// was reset), and answer its dual-authentication question. Registered remove-then-add.
// Passwords and tokens never reach a log. UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <string>

namespace device {
class CameraDevice;
}

namespace model {

class DeviceBloc;
class DeviceInfo;

class BlocSessionListeners : public QObject {
 public:
  explicit BlocSessionListeners(DeviceBloc& bloc) : bloc_(bloc) {}

  // Removes and adds the three listeners and sets the verify handler (every entry of
  // the cloud list).
  void registerOn(device::CameraDevice& session);
  // The connect-type listener and the verify handler (local access-point entries).
  void registerLocalOn(device::CameraDevice& session);

  void _cameraPasswordListener(device::CameraDevice& session, std::string password);
  void _cameraPasswordCacheListener(device::CameraDevice& session, std::string password, std::string unused);
  void _cameraConnectTypeListener(device::CameraDevice& session, int connectType, std::string password);
  QCoro::Task<bool> _cameraVerifyHandler(device::CameraDevice& session);

  // The work of the listeners, awaitable.
  QCoro::Task<void> passwordChanged(std::string deviceId, std::string password);
  QCoro::Task<void> connectTypeReported(std::string deviceId, std::string password);

 private:
  // Stores the session's password, encrypted with the user id, as the pending one; the
  // encrypted text, empty when it could not be made.
  QCoro::Task<std::string> savePendingPassword(std::shared_ptr<DeviceInfo> entry, std::string userIdText);
  QCoro::Task<void> resetThroughService(std::string deviceId);

  DeviceBloc& bloc_;
};

}  // namespace model
