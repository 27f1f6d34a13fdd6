#include "crash_report.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testsupport {
namespace {

constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr const char* kGdb = "/usr/bin/gdb";
// gdb reading the symbols of a large test binary takes a few seconds; one that hangs
// must not hold the dying process for longer than this.
constexpr int kGdbSeconds = 120;

// Everything the handler needs is made before a signal arrives: a handler may not
// allocate.
char g_pid[24];
bool g_haveGdb = false;
volatile sig_atomic_t g_reporting = 0;
alignas(16) char g_altStack[1 << 16];

void say(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }

void runGdb() {
  const pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execl(kGdb, "gdb", "-nx", "-batch", "-p", g_pid, "-ex", "set pagination off",
          "-ex", "thread apply all bt 40", static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int waited = 0; waited < kGdbSeconds * 10; ++waited) {
    if (waitpid(child, nullptr, WNOHANG) == child) return;
    const timespec tenth{0, 100'000'000};
    nanosleep(&tenth, nullptr);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

void onFatalSignal(int signal) {
  if (!g_reporting) {
    g_reporting = 1;
    char head[96];
    std::snprintf(head, sizeof head, "\n*** test process %s: fatal signal %d (%s)\n", g_pid, signal, strsignal(signal));
    say(head);
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    if (g_haveGdb) {
      say("*** every thread's stack (gdb):\n");
      runGdb();
    }
    say("*** end of the stacks\n");
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

}  // namespace

void reportCrashes() {
  if (const char* off = std::getenv("CORVANE_TEST_CRASH_REPORT"); off && std::strcmp(off, "0") == 0) return;
  std::snprintf(g_pid, sizeof g_pid, "%d", static_cast<int>(getpid()));
  g_haveGdb = access(kGdb, X_OK) == 0;
  // The first backtrace loads the unwinder, which allocates: done now, not in the handler.
  void* warm[4];
  (void)backtrace(warm, 4);
  // Where the kernel lets only ancestors trace, the child's gdb may trace this process.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  stack_t alternate{};
  alternate.ss_sp = g_altStack;
  alternate.ss_size = sizeof g_altStack;
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

}  // namespace testsupport
