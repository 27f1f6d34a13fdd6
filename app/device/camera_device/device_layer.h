// One layer of a session object: the P2P link, the command transport and every
// command family are layers of the one CameraDevice, built in a fixed order
// (camera_layers.h). A layer reaches the rest of the session through session().
#pragma once

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class CameraDevice;

class DeviceLayer {
 public:
  explicit DeviceLayer(CameraDevice& session) : session_(session) {}
  virtual ~DeviceLayer() = default;
  DeviceLayer(const DeviceLayer&) = delete;
  DeviceLayer& operator=(const DeviceLayer&) = delete;

  // A newer session of the same id took the session table entry; this one lives on.
  virtual void onReplaced() {}
  // The layer's tear-down step. Steps start from the last layer to the first, each
  // without waiting for the one after it.
  virtual QCoro::Task<void> tearDown();

 protected:
  CameraDevice& session() const { return session_; }

 private:
  CameraDevice& session_;
};

}  // namespace device
