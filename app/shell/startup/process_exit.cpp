#include "shell/startup/process_exit.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "logging/kq_log.h"

namespace shell {
namespace {

ExitHandler& handlerSlot() {
  static ExitHandler handler;
  return handler;
}

[[noreturn]] void endNow(int code) {
  KQLog::shutdown();
  std::fflush(nullptr);
  // The runner's objects are still on its stack and Qt is inside its event loop:
  // running static destructors from here is not safe, and everything that must
  // survive (stores, log) is already on disk.
  std::_Exit(code);
}

}  // namespace

void endProcess(int code) {
  if (const ExitHandler& handler = handlerSlot()) {
    handler(code);
    return;
  }
  endNow(code);
}

ExitHandler setExitHandler(ExitHandler handler) { return std::exchange(handlerSlot(), std::move(handler)); }

}  // namespace shell
