// The render pipe server of this process: "preview.renderpipe." and the process id,
// served by the native player. Started once per process and shared by every window
// fed over the pipe (the main window's sub render window now; the live extension
// windows' service takes it as a member). A start under way is shared by every
// caller; a start that answered false is tried again by the next call; true stays.
// One per process: a permanent locator entry (`instance`). UI thread only.
#pragma once

#include <QCoroTask>
#include <memory>
#include <string>

#include "platform/shared_reply.h"

namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

class RenderPipeServer {
 public:
  static constexpr const char* kTypeName = "RenderPipeServer";
  static constexpr const char* kPipeNamePrefix = "preview.renderpipe.";

  explicit RenderPipeServer(player_binding::AppPlayerDesktop& player) : player_(player) {}

  // The registered server, registering one (permanent) over `player` when none is.
  static RenderPipeServer& instance(player_binding::AppPlayerDesktop& player);

  // "preview.renderpipe." followed by this process's id in decimal.
  static std::string renderPipeName();
  QCoro::Task<bool> ensureRenderPipeServer();

 private:
  player_binding::AppPlayerDesktop& player_;
  // The start recorded: under way, or done with true.
  std::shared_ptr<platform::SharedReply<bool>> _renderPipeServerFuture;
};

}  // namespace pages
