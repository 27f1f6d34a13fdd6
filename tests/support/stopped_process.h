// Stops a child process by SIGSTOP and returns once every thread of it stands still.
// kill() returns as soon as the signal is queued: the thread that takes it stops the
// others only when it next runs, so on a busy machine a server's other threads went on
// accepting and answering for a while after the call, and a test that asked it
// something "while it stood still" was answered.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <QDeadlineTimer>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// Whether every thread of `pid` is stopped ('T' in /proc/<pid>/task/<tid>/stat); false
// once the process is gone.
inline bool allThreadsStopped(pid_t pid) {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
  if (error) return false;
  bool any = false;
  for (const auto& task : tasks) {
    std::ifstream stat(task.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;  // a thread that just ended
    const auto name = line.rfind(')');  // the state follows the name, which may hold anything
    if (name == std::string::npos || name + 2 >= line.size() || line[name + 2] != 'T') return false;
    any = true;
  }
  return any;
}

// SIGSTOP to `pid`, then waits (up to `timeoutMs`) until all its threads are stopped;
// false when the signal could not be sent or the stop was not seen in time.
inline bool stopProcess(pid_t pid, int timeoutMs = 5000) {
  if (::kill(pid, SIGSTOP) != 0) return false;
  const QDeadlineTimer deadline(timeoutMs);
  while (!allThreadsStopped(pid)) {
    if (deadline.hasExpired()) return false;
    QThread::usleep(500);
  }
  return true;
}

}  // namespace testsupport
