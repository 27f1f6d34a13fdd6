/*
 * Starts this process's render pipe server through the player and lets concurrent callers share
 * one start by recording its reply before waiting.
 */
#include "pages/app_video_preview/render_pipe_server.h"

#include <QCoreApplication>

#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "player_binding/app_player_desktop.h"

namespace pages {

// The player counts only when the entry is created; later calls get the existing server, whatever
// player they pass.
RenderPipeServer& RenderPipeServer::instance(player_binding::AppPlayerDesktop& player) {
  auto& locator = core::Locator::global();
  if (auto* found = locator.tryFind<RenderPipeServer>(); found != nullptr) return *found;
  return locator.put<RenderPipeServer>(std::make_shared<RenderPipeServer>(player), {}, true);
}

std::string RenderPipeServer::renderPipeName() {
  return kPipeNamePrefix + std::to_string(QCoreApplication::applicationPid());
}

QCoro::Task<bool> RenderPipeServer::ensureRenderPipeServer() {
  if (const auto recorded = _renderPipeServerFuture) co_return co_await platform::SharedReply<bool>::wait(recorded);
  const auto start = std::make_shared<platform::SharedReply<bool>>();
  // Recorded before the first wait, so a call arriving meanwhile joins this start and does not ask
  // the player twice.
  _renderPipeServerFuture = start;
  auto asked = player_.createIpcServer(renderPipeName());
  const bool started = player_binding::isTrue(co_await std::move(asked));
  // A false start is forgotten: the next call asks again.
  if (!started && _renderPipeServerFuture == start) _renderPipeServerFuture.reset();
  if (!started) KQLog::warn("render pipe server not started: " + renderPipeName());
  // Set after a failed start has been forgotten, so a waiter that calls again at once begins a new
  // start.
  start->set(started);
  co_return started;
}

}  // namespace pages
