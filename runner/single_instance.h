// One main window per user session: an flock'd lock file taken with the retry rule
// of the runner (16 attempts, 100 ms apart), and a local socket through which a
// second start asks the running main window to come to the front.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "basedeps/runtime_folder.h"

class QWidget;

namespace runner {

// The per-user folder for the lock file and the activation socket (basedeps'
// runtime folder, shared with the player's render pipe).
using basedeps::CheckPrivateFolder;
using basedeps::RuntimeFolder;
using basedeps::RuntimeFolderChoice;

class SingleInstanceLock {
 public:
  enum class Outcome {
    Owned,          // this process is the main window
    HeldElsewhere,  // another main window holds it after every attempt
    Unprotected,    // the lock could not be used; run without the rule
  };

  static constexpr int kAttempts = 16;
  static constexpr int kRetryMs = 100;

  // `sleep_ms` waits between attempts (replaceable in tests).
  explicit SingleInstanceLock(std::string path, std::function<void(int)> sleep_ms = nullptr);
  ~SingleInstanceLock();  // releases the lock when owned
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  Outcome Acquire();
  bool owned() const { return fd_ >= 0; }
  int attempts() const { return attempts_; }
  // Why the outcome was Unprotected.
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  std::function<void(int)> sleep_ms_;
  int fd_ = -1;
  int attempts_ = 0;
  std::string error_;
};

// Listens on the activation socket of the running main window. A client that
// connects from the same user and sends the window title gets that window
// restored (when minimised), raised and activated when its title matches exactly.
class ActivationServer {
 public:
  ActivationServer(std::string socket_path, QWidget* window);
  ~ActivationServer();
  bool listening() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Asks the running main window to come to the front. False when nobody answered.
[[nodiscard]] bool ActivateRunningInstance(const std::string& socket_path, const std::string& title);

}  // namespace runner
