/*
 * Wires one window service into the process. It fills a bundle of pointers and callbacks, builds
 * the service from it, publishes that single object both in the locator and in the shell's startup
 * slot, and then hooks up dragging, page sharing and the window page. The locator entry doubles as
 * the mark that this has been done, so a later call returns before touching anything. The
 * callbacks do their work when the service calls them, not during installation.
 */
#include "live_extension/install.h"

#include <memory>

#include "core/coro.h"
#include "core/service_locator.h"
#include "live_extension/drag/cross_window_drag_service.h"
#include "live_extension/page/live_extension_window_page.h"
#include "live_extension/service/live_extension_window_service.h"
#include "page_share/page_share_session_service.h"
#include "pages/app_video_preview/live_question_dialog.h"
#include "pages/app_video_preview/page_scene_leases.h"
#include "pages/app_video_preview/render_pipe_server.h"
#include "pages/app_video_preview/sub_render_process.h"
#include "player_binding/app_player_desktop.h"
#include "shell/brand/app_theme_controller.h"
#include "shell/startup/live_extension_launch_args.h"
#include "shell/startup/services/startup_services.h"
#include "translations/app_translation_service.h"
#include "widgets/message_dialog/snack_messages.h"

namespace live_extension {
namespace {

// The parts the service keeps for the life of the process.
struct Parts {
  // The service gets plain pointers to both members, so they must stay at the same address for as
  // long as it can run.
  QtChildLauncher launcher;
  std::unique_ptr<pages::CountedPageSceneLeases> leases;
};

}  // namespace

namespace {

// Copies field by field between two structs of the same shape, so the sharing side needs no type
// of the window service.
page_share::PageShareWindowSceneSource sceneSourceOf(const LiveExtensionWindowSceneSource& window) {
  return page_share::PageShareWindowSceneSource{window.windowId, window.basePosition, window.capacity, window.layoutType,
                                                window.page};
}

// The share service shares a window's visible page and stops the shares of a closing one.
void connectPageShare(LiveExtensionWindowService& windows) {
  // The first callback below holds `windows` by reference. It relies on the locator and the shell
  // slot keeping the service alive after the installing function returns.
  auto& shares = page_share::PageShareSessionService::instance();
  shares.setWindowSceneSources([&windows](int64_t windowId) -> std::optional<page_share::PageShareWindowSceneSource> {
    const auto window = windows.getWindowSceneSource(static_cast<int>(windowId));
    // An id without a window gives an empty result instead of a source with default fields.
    if (!window) return std::nullopt;
    return sceneSourceOf(*window);
  });
  windows.addWindowClosingHandler([&shares](LiveExtensionWindowSceneSource window) -> QCoro::Task<void> {
    // The task gets a name before it is awaited, so the co_await expression has no temporary task
    // in it.
    auto stopping = shares.handleExtensionWindowClosing(sceneSourceOf(window));
    co_await std::move(stopping);
  });
}

}  // namespace

void installLiveExtensionWindows() {
  auto& locator = core::Locator::global();
  // This check must come before `parts.leases` is assigned: a second pass would free the leases to
  // which the first service still points.
  if (locator.tryFind<pages::LiveExtensionWindowService>()) return;
  static Parts parts;
  auto& player = player_binding::AppPlayerDesktop::instance();
  parts.leases = std::make_unique<pages::CountedPageSceneLeases>();
  LiveExtensionServiceNeeds needs;
  needs.launcher = &parts.launcher;
  needs.leases = parts.leases.get();
  needs.pipeName = pages::RenderPipeServer::renderPipeName();
  // The server instance is looked up on each call, so installing alone does not start it.
  needs.ensureRenderPipeServer = [&player]() { return pages::RenderPipeServer::instance(player).ensureRenderPipeServer(); };
  needs.launchSubRenderProcess = [](std::string payload, QString label, std::chrono::milliseconds timeout) {
    return pages::SubRenderProcessLauncher::instance().launchSubRenderProcess(std::move(payload), std::move(label),
                                                                             timeout);
  };
  needs.expandLiveSources = [&player](int64_t count) { return player.expandLiveSources(count); };
  needs.ask = [](pages::LiveQuestion question) -> QCoro::Task<std::optional<int>> {
    auto asking = pages::askLiveQuestion(std::move(question));
    const pages::LiveQuestionAnswer answer = co_await asking;
    co_return answer.value;
  };
  needs.snack = [](const QString& text) { widgets::showGetSnackBar(text); };
  // The main window's look, handed to a new window: only with a theme controller.
  needs.appearanceArgument = []() -> std::optional<std::string> {
    // Looked up on each call, so a controller registered after installation is found too, and the
    // locale, mode and colour are those of the moment a window is opened.
    auto* theme = core::Locator::global().tryFind<shell::AppThemeController>();
    if (!theme) return std::nullopt;
    shell::LiveExtensionAppearanceSnapshot appearance;
    appearance.locale = shell::AppTranslationService::currentLocale();
    appearance.themeMode = int(theme->themeMode.value());
    appearance.primaryColor = theme->brandTheme.value().primaryColor;
    return appearance.toLaunchArgument();
  };
  auto service = std::make_shared<LiveExtensionWindowService>(std::move(needs));
  // The aliasing constructor gives a pointer to the interface that shares the reference count of
  // `service`. The locator and the shell slot thus own one object together, and it outlives the
  // local pointer.
  locator.put<pages::LiveExtensionWindowService>(std::shared_ptr<pages::LiveExtensionWindowService>(service, service.get()),
                                                 {}, true);
  shell::StartupServices::instance().liveExtension =
      std::shared_ptr<shell::ILiveExtensionWindowService>(service, service.get());
  // The live page's drag of a device between windows goes through the runner's bridge.
  locator.put<pages::CrossWindowDragService>(WindowsCrossWindowDragService::instance(), {}, true);
  // Comes after the service is published, since the share callbacks keep referring to it once this
  // function has returned.
  connectPageShare(*service);
  registerLiveExtensionWindowPage();
}

}  // namespace live_extension
