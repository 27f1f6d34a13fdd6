// Processes a test knows by number only (a backend's pid file, a scan of /proc). The
// system hands a number out again once its process ended and was reaped, which on a
// busy machine (pid_max is often 32768) can be within seconds: a signal or a "still
// alive" check sent to a number read before may reach a stranger, another test's
// process in this suite or in a second copy of it. These look at the process through a
// pidfd, and take it for the test's own only while its environment or command line
// names `marker`, a folder of the test's own.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

// Whether `pid` is alive (not a zombie) and the test's own.
[[nodiscard]] bool ownProcessAlive(pid_t pid, const std::string& marker);
// Sends `signal` to `pid` when it is alive and the test's own; true when sent.
bool signalOwnProcess(pid_t pid, int signal, const std::string& marker);

}  // namespace testsupport
