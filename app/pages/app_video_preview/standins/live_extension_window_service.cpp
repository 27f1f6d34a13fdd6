#include "pages/app_video_preview/standins/live_extension_window_service.h"

#include "pages/app_video_preview/render_pipe_server.h"
#include "pages/app_video_preview/sub_render_process.h"

namespace pages {

std::string NoLiveExtensionWindows::renderPipeName() const { return RenderPipeServer::renderPipeName(); }

QCoro::Task<bool> NoLiveExtensionWindows::ensureRenderPipeServer() {
  if (renderPipe_ == nullptr) co_return false;
  auto serving = renderPipe_->ensureRenderPipeServer();
  const bool served = co_await serving;
  co_return served;
}

QCoro::Task<core::Result<QProcess*>> NoLiveExtensionWindows::launchSubRenderProcess(std::string payload, QString label,
                                                                                    std::chrono::milliseconds timeout) {
  if (launcher_ == nullptr) co_return core::Result<QProcess*>::failure("start", "no sub render window launcher");
  auto launching = launcher_->launchSubRenderProcess(std::move(payload), std::move(label), timeout);
  core::Result<QProcess*> launched = co_await launching;
  co_return launched;
}

}  // namespace pages
