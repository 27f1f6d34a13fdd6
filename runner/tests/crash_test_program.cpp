// Crashes on request with the crash reporter installed, for the reporter's tests.
//   wait        install, print "ready", wait for a signal
//   chain-wait  install, install a handler of its own over it, install again, wait
//   write10     write to address 0x10
//   abort       call abort()
//   pure        call a pure virtual function
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crash/crash_reporter.h"

namespace {

void PreviousHandler(int) {
  static const char kLine[] = "previous handler ran\n";
  (void)write(STDERR_FILENO, kLine, sizeof kLine - 1);
}

void WaitForSignal() {
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) pause();
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The crashes are this program's purpose and the reporter's to handle: under the
// sanitizers, AddressSanitizer leaves the fatal signals to it rather than taking them
// and writing a report of each.
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}
#endif

// Types of external linkage: with every class in sight the optimiser would call the
// one override directly.
struct Base;
// Read back through a volatile slot: the optimiser cannot see the object's type and
// calls through Base's vtable while Base is being built.
Base* volatile g_under_construction = nullptr;
void CallPureOfTheObjectUnderConstruction();

struct Base {
  Base() {
    g_under_construction = this;
    CallPureOfTheObjectUnderConstruction();
  }
  virtual ~Base() = default;
  virtual void Pure() = 0;
};

__attribute__((noinline)) void CallPureOfTheObjectUnderConstruction() { g_under_construction->Pure(); }
struct Derived : Base {
  void Pure() override {}
};

extern "C" __attribute__((noinline)) void CrashTestWriteToAddress(volatile int* address) { *address = 1; }

int main(int argc, char** argv) {
  // No core files from the tests.
  rlimit no_core{0, 0};
  (void)setrlimit(RLIMIT_CORE, &no_core);
  const char* mode = argc > 1 ? argv[1] : "";
  runner::InstallCrashHandlers();
  if (std::strcmp(mode, "wait") == 0) WaitForSignal();
  if (std::strcmp(mode, "chain-wait") == 0) {
    std::signal(SIGSEGV, PreviousHandler);
    runner::InstallCrashHandlers();
    WaitForSignal();
  }
  if (std::strcmp(mode, "write10") == 0) CrashTestWriteToAddress(reinterpret_cast<volatile int*>(0x10));
  if (std::strcmp(mode, "abort") == 0) std::abort();
  if (std::strcmp(mode, "pure") == 0) Derived derived;
  return 3;
}
