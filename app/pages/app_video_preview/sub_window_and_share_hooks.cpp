/*
 * Opens the page on screen in a child process window and creates, finds and manages page shares.
 * The toolbar's calls start coroutines that nobody awaits, so each coroutine holds a shared
 * pointer to the hooks while it is suspended; the object must therefore be owned by a shared_ptr.
 * The live page can close during a wait, which detach records by clearing the state, so code that
 * needs the page checks attached() again after waiting. A sub render window needs the pipe server,
 * then a scene lease, then the process, and the lease is released by the failed opening or by the
 * process's exit.
 */
#include "pages/app_video_preview/sub_window_and_share_hooks.h"

#include <QProcess>

#include "core/coro.h"
#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/facets/the_lift_logic.h"
#include "pages/app_video_preview/live_layout_mode.h"
#include "pages/app_video_preview/sub_render_process.h"
#include "player_binding/player_event_channels.h"
#include "translations/tr.h"

namespace pages {

SubWindowAndShareHooks::SubWindowAndShareHooks(SubWindowAndShareNeeds needs) : needs_(std::move(needs)) {}

// Defined here because the header only declares EventStream, and destroying the unique_ptr to it
// needs the full type.
SubWindowAndShareHooks::~SubWindowAndShareHooks() = default;

// Only the page's own parts are cleared. The services, the dialogs and the notice callback stay,
// so a coroutine already under way can still finish and report.
void SubWindowAndShareHooks::detach() {
  needs_.state = nullptr;
  needs_.lift = nullptr;
}

void SubWindowAndShareHooks::notice(const char* key, const char* title, std::chrono::milliseconds duration) const {
  if (needs_.notice) needs_.notice(shell::trKey(key), title != nullptr ? shell::trKey(title) : QString(), duration);
}

// The page counts from 0 inside the program and from 1 in the title: page 0 is shown as "Page 1".
QString SubWindowAndShareHooks::subRenderWindowTitle(player_binding::LayoutMode layout, int page) {
  return layoutLabel(layout) + QStringLiteral(" - ") + shell::trKey("Page") + QStringLiteral(" ") +
         QString::number(page + 1);
}

// The toolbar's sharing check and createShare both build their source here, so they ask the
// session service about the same page in the same terms.
PageShareSource SubWindowAndShareHooks::_buildMainWindowPageShareSource(player_binding::LayoutMode layout, int page) {
  PageShareSource source;
  source.type = PageShareSourceType::mainWindow;
  source.sourceWindowId = 0;
  source.basePosition = 0;
  source.capacity = 64;
  source.layoutType = player_binding::indexOf(layout);
  source.page = page;
  return source;
}

// ---- the toolbar's hooks ----

void SubWindowAndShareHooks::openNewWindowByCommand() { core::launch(openNewWindow(), "sub render window"); }

void SubWindowAndShareHooks::createCurrentPageShare() { core::launch(createShare(), "page share of the page"); }

void SubWindowAndShareHooks::openPageShareManagement() { core::launch(openManagement(), "page share management"); }

bool SubWindowAndShareHooks::isCurrentPageSharing() const {
  if (!attached() || needs_.sessions == nullptr) return false;
  return needs_.sessions->isSourcePageSharing(
      _buildMainWindowPageShareSource(needs_.state->currentLayoutMode.value(), needs_.state->currentPage.value()));
}

int SubWindowAndShareHooks::activePageShareCount() const {
  return needs_.sessions != nullptr ? needs_.sessions->activeSessionCount() : 0;
}

// Without a session service the result is an empty subscription and the callback is dropped.
core::Subscription SubWindowAndShareHooks::listenPageShares(std::function<void()> changed) {
  if (needs_.sessions == nullptr) return {};
  return needs_.sessions->listenSessions(std::move(changed));
}

// ---- the sub render window ----

QCoro::Task<void> SubWindowAndShareHooks::openNewWindow() {
  const auto self = shared_from_this();
  if (!attached()) co_return;
  // processSubView covers an open window and turns null by itself when the process object is
  // deleted. The flag covers the waits below, when no process is stored yet and a second command
  // could otherwise start another window.
  if (processSubView || _subRenderWindowOpening) {
    notice("子渲染窗口已开启");
    co_return;
  }
  _subRenderWindowOpening = true;
  // Layout and page are read before the first wait. Later the user may have turned the page, or
  // detach may have cleared the state, while the lease key and the title must describe the same
  // page.
  const player_binding::LayoutMode layout = needs_.state->currentLayoutMode.value();
  const int page = needs_.state->currentPage.value();
  if (!_pipCommandStream) {
    // The hooks own the stream, so a strong pointer in its callback would form a cycle and keep
    // both alive.
    std::weak_ptr<SubWindowAndShareHooks> weak = self;
    _pipCommandStream = player_binding::subscribePlayerEvents(
        player_binding::kPipEvents, [weak](const engine::EncodableValue& event) {
          if (const auto hooks = weak.lock()) hooks->_onPipCommandListener(event);
        });
  }
  const std::string pipe = needs_.extensions ? needs_.extensions->renderPipeName() : std::string();
  std::shared_ptr<PageSceneLease> lease;
  bool processStored = false;
  std::string failure;
  int64_t texture = -1;
  qint64 pid = 0;
  // Runs once. A failed step sets failure and breaks to the shared end below, where the lease is
  // given back, the error is reported and the opening flag is reset.
  do {
    if (!needs_.extensions) {
      failure = "render pipe server initialization failed";
      break;
    }
    auto serving = needs_.extensions->ensureRenderPipeServer();
    if (!co_await std::move(serving)) {
      failure = "render pipe server initialization failed";
      break;
    }
    PageSceneKey key;
    key.mode = 0;
    key.layoutType = player_binding::indexOf(layout);
    key.basePosition = 0;
    key.capacity = 64;
    key.page = page;
    auto acquiring = needs_.leases->acquire(PageSceneConsumerType::subRenderWindow, key);
    core::Result<PageSceneLease> acquired = co_await std::move(acquiring);
    if (!acquired.ok()) {
      failure = acquired.errorMessage.empty() ? acquired.errorCode : acquired.errorMessage;
      break;
    }
    // Shared because this coroutine, the field and the exit handler all hold the lease, and the
    // exit handler may outlive the hooks.
    lease = std::make_shared<PageSceneLease>(std::move(*acquired.value));
    texture = lease->textureId;
    // Texture ids start at 1 here. The lease was still acquired, so the shared end has to release
    // it.
    if (texture < 1) {
      failure = "render scene registration failed";
      break;
    }
    const std::string payload = subRenderPayload(SubRenderWindowArgs{pipe, subRenderWindowTitle(layout, page), texture});
    auto launching = needs_.extensions->launchSubRenderProcess(payload, QString::fromUtf8(kSubRenderLabel),
                                                               kSubRenderStartLimit);
    core::Result<QProcess*> launched = co_await std::move(launching);
    if (!launched.ok() || *launched.value == nullptr) {
      failure = launched.errorMessage.empty() ? "sub render process not started" : launched.errorMessage;
      break;
    }
    QProcess* process = *launched.value;
    processSubView = process;
    _subRenderSceneLease = lease;
    // From here the exit handler releases the lease; the flag keeps the failure branch from
    // releasing it as well.
    processStored = true;
    pid = process->processId();
    watchExit(process, lease);
    KQLog::info("主窗口子渲染启动成功 pipe=" + pipe + " textureId=" + std::to_string(texture) +
                " pid=" + std::to_string(pid));
  } while (false);
  if (!failure.empty()) {
    if (!processStored && lease && lease->release) lease->release();
    KQLog::error("主窗口开启子渲染窗口失败: " + failure + "\n" + "    at openNewWindowByCommand (pipe " + pipe + ")");
    notice("子渲染窗口开启失败");
  }
  _subRenderWindowOpening = false;
}

// The exit handler has to work after the hooks are gone, so it owns the lease and a copy of the
// notice callback and reaches the hooks only through a weak pointer. The pid is copied now because
// processId() returns 0 once the process has ended.
void SubWindowAndShareHooks::watchExit(QProcess* process, std::shared_ptr<PageSceneLease> lease) {
  std::weak_ptr<SubWindowAndShareHooks> weak = weak_from_this();
  const auto notify = needs_.notice;
  const qint64 pid = process->processId();
  QObject::connect(process, &QProcess::finished, process, [weak, lease, notify, process, pid](int code, QProcess::ExitStatus) {
    KQLog::info("主窗口子渲染进程已结束 pid=" + std::to_string(pid) + " code=" + std::to_string(code));
    if (lease->release) lease->release();
    if (const auto hooks = weak.lock()) {
      // closeSubWindowForApplicationExit clears processSubView before the exit arrives, so another
      // window could be opened in between. The comparisons leave that window's lease and process
      // alone.
      if (hooks->_subRenderSceneLease == lease) hooks->_subRenderSceneLease.reset();
      if (hooks->processSubView == process) hooks->processSubView.clear();
    }
    // Shown also when the live page has closed meanwhile.
    if (notify) notify(shell::trKey("子渲染窗口已关闭"), shell::trKey("提示"), kClosedNoticeDuration);
  });
}

void SubWindowAndShareHooks::_onPipCommandListener(const engine::EncodableValue& event) {
  // GetIf gives null when the event does not hold a string. The command is only logged.
  const std::string* text = event.GetIf<std::string>();
  KQLog::info("接收到PIP命令: " + (text != nullptr ? *text : std::string("(no text)")));
}

void SubWindowAndShareHooks::closeSubWindowForApplicationExit() {
  if (!processSubView) return;
  // kill does not wait for the end. The lease stays held until the finished signal is delivered to
  // the exit handler.
  processSubView->kill();
  processSubView.clear();
}

// ---- page share ----

QCoro::Task<void> SubWindowAndShareHooks::createShare(QWidget* context) {
  const auto self = shared_from_this();
  if (!attached() || needs_.sessions == nullptr || needs_.dialogs == nullptr) co_return;
  const player_binding::LayoutMode layout = needs_.state->currentLayoutMode.value();
  const int page = needs_.state->currentPage.value();
  const PageShareSource source = _buildMainWindowPageShareSource(layout, page);
  // Asked before the dialog, so the user does not fill in options for a page that is already
  // shared. A share can still be created while the dialog is open, which is why the same notice
  // appears again for kPageAlreadyShared below.
  if (needs_.sessions->isSourcePageSharing(source)) {
    notice("当前页面正在分享");
    co_return;
  }
  const QString title = shell::trKey("主窗口") + QStringLiteral(" - ") + subRenderWindowTitle(layout, page);
  auto asking = needs_.dialogs->showPageShareCreateDialog(context, title);
  const std::optional<PageShareCreateOptions> options = co_await std::move(asking);
  // No options means no share is created, and no notice is shown.
  if (!options) co_return;
  // Uses the layout and page from before the dialog, so the share matches the title the user saw
  // even if the page was turned meanwhile.
  auto creating = needs_.sessions->createMainWindowShare(*options, player_binding::indexOf(layout), page);
  const core::Result<PageShareSessionSummary> created = co_await std::move(creating);
  if (!created.ok()) {
    if (created.errorCode == kPageAlreadyShared) {
      notice("当前页面正在分享");
    } else {
      KQLog::error("创建主窗口分页分享失败: " + created.errorMessage + "\n" + "    at createCurrentPageShare");
      notice("创建分享失败");
    }
    co_return;
  }
  // Only a share that is not public has its invite code shown, and only while the live page is
  // open. The final notice comes either way, since the share exists.
  if (!created.value->isPublic && attached()) {
    auto showing = needs_.dialogs->showPageShareInviteCodeDialog(context, *created.value);
    co_await std::move(showing);
  }
  notice("分享已创建");
}

QCoro::Task<bool> SubWindowAndShareHooks::locatePageShareSession(std::string sessionId) {
  const auto self = shared_from_this();
  const std::optional<PageShareSessionSummary> session =
      needs_.sessions != nullptr ? needs_.sessions->sessionById(sessionId) : std::nullopt;
  std::string failure;
  if (!session) {
    failure = "no such session";
  } else if (session->source.type == PageShareSourceType::extensionWindow) {
    const PageShareSource& source = session->source;
    auto revealing = needs_.extensions->revealSharedPage(source.basePosition, source.capacity, source.layoutType,
                                                         source.page, source.sourceWindowId);
    const bool shown = co_await std::move(revealing);
    if (!shown) notice("来源扩展窗口不可用");
    // The stored number is checked before it is cast to the enum, so a layout outside 0 to
    // kLayoutModeCount - 1 is reported as a failure.
    co_return shown;
  } else if (session->source.layoutType < 0 || session->source.layoutType >= player_binding::kLayoutModeCount) {
    failure = "unsupported layout type " + std::to_string(session->source.layoutType);
  } else if (!attached()) {
    failure = "the live page is closed";
  } else {
    const auto layout = static_cast<player_binding::LayoutMode>(session->source.layoutType);
    // The layout goes first and the page is compared afterwards, because changing the layout may
    // also change the current page. With the right layout but page 1 on screen and page 3 shared,
    // only updatePlayerPage(3) runs.
    if (layout != needs_.state->currentLayoutMode.value()) {
      auto changing = needs_.lift->handleLayoutChange(layout);
      co_await std::move(changing);
    }
    if (attached() && session->source.page != needs_.state->currentPage.value()) {
      auto turning = needs_.lift->updatePlayerPage(session->source.page, layout);
      co_await std::move(turning);
    }
    // The page may have closed during either wait; then nothing is on screen to point at and the
    // call counts as failed.
    if (attached()) co_return true;
    failure = "the live page is closed";
  }
  KQLog::error("定位分页分享来源失败 session=" + sessionId + ": " + failure + "\n" + "    at locatePageShareSession");
  notice("分享页面定位失败");
  co_return false;
}

QCoro::Task<void> SubWindowAndShareHooks::openManagement(QWidget* context) {
  const auto self = shared_from_this();
  if (needs_.dialogs == nullptr) co_return;
  std::weak_ptr<SubWindowAndShareHooks> weak = self;
  // The callback holds the hooks weakly, so a dialog that keeps it does not keep them alive. The
  // captured pointer is read before the first wait; after that, the local hooks in the coroutine's
  // frame keeps the object alive until the search ends.
  auto showing = needs_.dialogs->showPageShareManagementDialog(context, [weak](std::string id) -> QCoro::Task<bool> {
    const auto hooks = weak.lock();
    if (!hooks) co_return false;
    co_return co_await hooks->locatePageShareSession(std::move(id));
  });
  co_await std::move(showing);
}

}  // namespace pages
