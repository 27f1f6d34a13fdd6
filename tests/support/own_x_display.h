// An X server of one test or test case: Xvfb (of the given screen, no TCP, no reset when
// its last client leaves) on a display number that it locks, ended and waited for with the
// object.
// The number is chosen here rather than by Xvfb's -displayfd: that choice takes no lock
// and sees only the servers of its own network namespace, so servers of two cases in two
// namespaces got the same number and the later one took the other's socket file.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class OwnXDisplay {
 public:
  // Starts Xvfb and waits for it to take connections; name() is empty and error() says
  // why when it did not.
  explicit OwnXDisplay(std::string screen = "1920x1080x24");
  ~OwnXDisplay();
  OwnXDisplay(const OwnXDisplay&) = delete;
  OwnXDisplay& operator=(const OwnXDisplay&) = delete;

  // ":N".
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }

 private:
  enum class Start { ready, taken, failed };
  Start startOn(int number, const std::string& screen);
  void stop();

  pid_t pid_ = -1;
  std::string name_;
  std::string error_;
};

}  // namespace testsupport
