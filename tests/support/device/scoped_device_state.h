// The device layer's process-wide state for one test, each piece ended by a guard
// whatever way the test ends. Declare a guard after the objects it must outlive (the
// engine) and before the sessions it ends, so that members end in that order.
#pragma once

#include <filesystem>
#include <utility>

#include "device/app_p2p_api/app_p2p_api.h"
#include "device/basis_device.h"
#include "device/camera_device/camera_device.h"
#include "engine/engine.h"
#include "platform/platform_messenger.h"

namespace testsupport {

// The table of live sessions: empty at the start and at the end.
class ScopedSessionTable {
 public:
  ScopedSessionTable() { device::CameraDevice::clearSessionTable(); }
  ~ScopedSessionTable() { device::CameraDevice::clearSessionTable(); }
  ScopedSessionTable(const ScopedSessionTable&) = delete;
  ScopedSessionTable& operator=(const ScopedSessionTable&) = delete;
};

// The folder of the devices' documents, set for the guard's life; the one before
// comes back at the end.
class ScopedDocumentsRoot {
 public:
  explicit ScopedDocumentsRoot(std::filesystem::path root)
      : previous_(device::BasisDevice::setDocumentsRoot(std::move(root))) {}
  ~ScopedDocumentsRoot() { (void)device::BasisDevice::setDocumentsRoot(previous_); }
  ScopedDocumentsRoot(const ScopedDocumentsRoot&) = delete;
  ScopedDocumentsRoot& operator=(const ScopedDocumentsRoot&) = delete;

 private:
  std::filesystem::path previous_;
};

// The P2P side of a test: the platform messenger of `engine`, the P2P API bound to it
// and the session table. At the end the sessions go, then the P2P API, then the
// messenger.
class ScopedP2PWorld {
 public:
  explicit ScopedP2PWorld(engine::Engine& engine) {
    platform::setPlatformMessenger(engine.app_messenger());
    device::AppP2PApi::getInstance();
  }
  ~ScopedP2PWorld() {
    device::CameraDevice::clearSessionTable();
    device::AppP2PApi::dropInstance();
    platform::setPlatformMessenger(nullptr);
  }
  ScopedP2PWorld(const ScopedP2PWorld&) = delete;
  ScopedP2PWorld& operator=(const ScopedP2PWorld&) = delete;

 private:
  ScopedSessionTable sessions_;
};

}  // namespace testsupport
