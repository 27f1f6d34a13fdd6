/*
 * Runs the receiver's shutdown as one coroutine: it awaits the guest service, drives the window
 * through three result-returning steps, then ends the process. Exceptions from the service and
 * failed window steps both become log warnings, so control still reaches endProcess. The closing
 * flag is set before the first suspension and is not cleared here, so a handler closes at most
 * once.
 */
#include "shell/startup/page_share_receiver_close_handler.h"

#include <exception>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/page_share_services.h"
#include "shell/startup/startup_window.h"

namespace shell {
namespace {

// The warning of a failed step: the error, then where it happened (C++ keeps no stack
// trace of an error).
void warnQuietly(const char* prefix, const std::string& error, const char* where) {
  try {
    KQLog::warn(std::string(prefix) + error + "\n" + where);
  } catch (...) {
    // Closing goes on without its log line.
  }
}

std::string failureOf(const core::Result<>& result) {
  return result.errorMessage.empty() ? result.errorCode : result.errorMessage;
}

}  // namespace

core::Result<> StartupWindowReceiverControl::removeCloseListener() {
  // Still refused, but reported to nobody.
  window_.preventClose(nullptr);
  return core::Result<>::success();
}

core::Result<> StartupWindowReceiverControl::allowClose() {
  window_.allowClose();
  return core::Result<>::success();
}

core::Result<> StartupWindowReceiverControl::destroyWindow() {
  if (!window_.window()) return core::Result<>::failure("window_gone", "the receiver window no longer exists");
  window_.destroy();
  return core::Result<>::success();
}

_PageShareReceiverWindowCloseHandler::_PageShareReceiverWindowCloseHandler(
    IPageShareGuestService& guest, std::unique_ptr<PageShareReceiverWindowControl> window, QObject* parent)
    : QObject(parent), guest_(guest), window_(std::move(window)) {}

void _PageShareReceiverWindowCloseHandler::requestClose() { core::launch(close(), "close page share receiver"); }

QCoro::Task<void> _PageShareReceiverWindowCloseHandler::close() {
  // Nothing suspends between this test and the assignment, so a second request made while the
  // shutdown is awaited returns here.
  if (_closing) co_return;
  _closing = true;
  // The handler may be destroyed while the shutdown is awaited; the guard is tested before window_
  // is used again.
  auto self = core::guard(this);
  try {
    QCoro::Task<void> shutdown = guest_.shutdown();
    co_await std::move(shutdown);
  } catch (const std::exception& error) {
    warnQuietly("关闭本机分享接收资源失败: ", error.what(), "_PageShareReceiverWindowCloseHandler::close (shutdown)");
  } catch (...) {
    warnQuietly("关闭本机分享接收资源失败: ", "unknown error", "_PageShareReceiverWindowCloseHandler::close (shutdown)");
  }
  if (self) {
    // In order; the first failure ends the steps.
    core::Result<> step = window_->removeCloseListener();
    if (step.ok()) step = window_->allowClose();
    if (step.ok()) step = window_->destroyWindow();
    if (!step.ok()) {
      warnQuietly("销毁本机分享接收窗口失败: ", failureOf(step), "_PageShareReceiverWindowCloseHandler::close (window)");
    }
  }
  // Outside the guarded block and using no member, so the process also ends when the handler is
  // already gone.
  endProcess(0);
}

}  // namespace shell
