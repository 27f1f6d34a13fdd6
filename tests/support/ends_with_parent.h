// A child process a test or benchmark starts ends with it, however it ends: a failed
// assertion, a time-out's SIGKILL, std::_Exit. The kernel sends the child a signal when
// the thread that started it ends (so start children from the thread that owns them, as
// a fixture on the main thread does).
//
//   pid_t parent = getpid();
//   if (fork() == 0) { testsupport::endWithParent(parent); execv(...); }
//   testsupport::endsWithParent(qprocess);  // before qprocess.start(...)
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

// In the child between fork and exec (async-signal-safe calls only): `signal` once the
// parent is gone; a parent that ended before this call ends the child at once. Kept
// across exec.
inline void endWithParent(pid_t parent, int signal = SIGKILL) noexcept {
  (void)::prctl(PR_SET_PDEATHSIG, signal);
  if (::getppid() != parent) ::_exit(127);
}

// The same for a QProcess (or any process type with setChildProcessModifier), set before
// it starts; `more` runs in the child after it (a limit of its own).
template <typename Process, typename More = void (*)()>
void endsWithParent(Process& process, More more = [] {}) {
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([parent, more] {
    endWithParent(parent);
    more();
  });
}

}  // namespace testsupport
