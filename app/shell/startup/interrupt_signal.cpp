/*
 * Turns a signal into an ordinary call on the event loop by way of a non-blocking socket pair.
 * watch opens the pair, stores the action and creates the notifier before it installs the
 * handlers, so a signal they catch finds a place to write to and an action to run. stop works in
 * the opposite order: default handlers first, then the action and the notifier go. The pair itself
 * stays open, and a later watch uses it again.
 */
#include "shell/startup/interrupt_signal.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <memory>

namespace shell {
namespace {

constexpr std::array<int, 2> kSignals{SIGINT, SIGTERM};

// Written by the handler, so a plain int: [0] is read by the notifier, [1] written.
int gPipe[2] = {-1, -1};

struct Watch {
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void(int)> action;
};

Watch& watchState() {
  static Watch state;
  return state;
}

// Saves and restores errno because write may change it, and the interrupted code may be about to
// read its own value. The socket does not block, so with a full buffer the byte is lost rather
// than the process stuck.
extern "C" void onInterrupt(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (gPipe[1] >= 0) (void)!::write(gPipe[1], &byte, 1);
  errno = saved;
}

// Drains the socket until read finds nothing more. Each byte is one signal, so SIGINT followed by
// SIGTERM gives two calls in that order.
void readSignals() {
  unsigned char bytes[16];
  ssize_t n = 0;
  while ((n = ::read(gPipe[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      // Works on a copy, so the running callable stays alive even when it replaces or clears the
      // stored action. Bytes read while no action is stored are dropped.
      if (auto action = watchState().action) action(bytes[i]);
    }
  }
}

// Opens the pair once per process. Without SOCK_NONBLOCK the loop in readSignals would block the
// event loop as soon as the socket is empty.
bool openPipe() {
  if (gPipe[0] >= 0) return true;
  return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gPipe) == 0;
}

}  // namespace

bool InterruptSignal::watch(std::function<void(int signal)> onSignal) {
  if (!openPipe()) return false;
  Watch& state = watchState();
  state.action = std::move(onSignal);
  // A second watch only swaps the action; the notifier and its connection are kept, so one signal
  // does not trigger two reads.
  if (!state.notifier) {
    state.notifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    QObject::connect(state.notifier.get(), &QSocketNotifier::activated, [] { readSignals(); });
  }
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // Lets system calls that can be restarted resume after the handler instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) {
    if (::sigaction(signal, &action, nullptr) != 0) return false;
  }
  return true;
}

void InterruptSignal::stop() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
  watchState().action = nullptr;
  watchState().notifier.reset();
}

}  // namespace shell
