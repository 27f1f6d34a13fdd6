// One main window per edition and machine: the main window holds a listening TCP
// socket on 127.0.0.1 at its edition's lock port for its whole life. The socket
// accepts nothing; holding the port is its only purpose. The port is a hint beside the
// runner's lock file: a port held only by other users' processes does not stop a start.
// UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

class PortLockManager {
 public:
  static constexpr int kRetries = 3;
  static constexpr std::chrono::seconds kRetryDelay{1};

  // The lock port of the running edition (the brand table; 21459 for unknown names),
  // unless an override is set.
  static uint16_t lockPort();
  // Replaces the brand's port (tests run the main window's start on a free port);
  // none restores it.
  static void setLockPortOverride(std::optional<uint16_t> port);

  // Binds 127.0.0.1:port and keeps the socket. True when the lock was taken (or is
  // already held by this process), and when only other users' processes listen there
  // (then nothing is held).
  [[nodiscard]] static bool ensureSingleInstance(uint16_t port = lockPort());
  // ensureSingleInstance, then up to kRetries more tries kRetryDelay apart (through
  // core::Clock). False after the last failure.
  static QCoro::Task<bool> ensureSingleInstanceWithRetry(uint16_t port = lockPort());
  // Closes the socket when there is one; harmless when nothing is held.
  static void cleanup();

  static bool isHeld();
};

}  // namespace shell
