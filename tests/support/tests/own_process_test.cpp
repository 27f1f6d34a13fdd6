// Processes known by number only are signalled, and counted alive, only while they are
// the case's own: a stranger's number (another folder in its environment), an ended
// process and a reaped number are left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "own_process.h"

namespace {

// `sleep 30` with MARKER=<marker> as its whole environment; ended and reaped with the object.
class Sleeper {
 public:
  explicit Sleeper(const std::string& marker) {
    const std::string entry = "MARKER=" + marker;
    pid_ = ::fork();
    if (pid_ == 0) {
      char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("30"), nullptr};
      char* envp[] = {const_cast<char*>(entry.c_str()), nullptr};
      ::execve("/bin/sleep", argv, envp);
      ::_exit(127);
    }
  }
  ~Sleeper() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // Waits until the process ended, leaving it a zombie (not reaped).
  bool endedUnreaped() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) == 0;
  }
  void reap() {
    ::waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Until the child's exec shows its environment (at most 5 s).
bool started(const Sleeper& sleeper, const std::string& marker) {
  for (int i = 0; i < 500; ++i) {
    if (testsupport::ownProcessAlive(sleeper.pid(), marker)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(OwnProcessTest, OnlyAProcessNamingTheCasesFolderIsSignalledOrCountedAlive) {
  const std::string mine = "/tmp/own-process-test-" + std::to_string(::getpid());
  Sleeper sleeper(mine);
  ASSERT_GT(sleeper.pid(), 0);
  ASSERT_TRUE(started(sleeper, mine));
  for (const std::string& other : {std::string("/tmp/another-case"), std::string()}) {
    EXPECT_FALSE(testsupport::ownProcessAlive(sleeper.pid(), other)) << other;
    EXPECT_FALSE(testsupport::signalOwnProcess(sleeper.pid(), SIGTERM, other)) << other;
  }
  EXPECT_TRUE(testsupport::ownProcessAlive(sleeper.pid(), mine)) << "a stranger's check sent nothing";

  EXPECT_TRUE(testsupport::signalOwnProcess(sleeper.pid(), SIGTERM, mine));
  ASSERT_TRUE(sleeper.endedUnreaped());
  EXPECT_FALSE(testsupport::ownProcessAlive(sleeper.pid(), mine)) << "an ended process (a zombie) is not alive";
  EXPECT_FALSE(testsupport::signalOwnProcess(sleeper.pid(), SIGKILL, mine));
  sleeper.reap();
  EXPECT_FALSE(testsupport::ownProcessAlive(sleeper.pid(), mine)) << "a reaped number";
  EXPECT_FALSE(testsupport::signalOwnProcess(-1, SIGTERM, mine));
  EXPECT_FALSE(testsupport::ownProcessAlive(0, mine));
}

}  // namespace
