/*
 * Runs the creation of a page share as one coroutine: ask for the options, send them to the main
 * window, then show the invite code or go straight to the closing notice. The page widget and the
 * state are watched through weak pointers, since either may be gone when a wait ends. A cancelled
 * dialog ends it silently, while a refused request ends with a notice.
 */
#include "live_extension/page/extension_page_share.h"

#include <QPointer>
#include <QWidget>

#include "core/json_util.h"
#include "live_extension/page/live_extension_window_page_state.h"
#include "pages/app_video_preview/standins/page_share_dialogs.h"
#include "translations/tr.h"
#include "widgets/controls/app_layout_switcher.h"

namespace live_extension {
namespace {

// Only a boolean true counts: a missing field, a number or the text "true" is a failure.
bool succeeded(const Json& reply) {
  const Json* success = core::json::member(reply, "success");
  return success && success->is_boolean() && success->get<bool>();
}

}  // namespace

QString extensionPageShareTitle(int windowId, int layoutType, int page) {
  // A layout number outside the known modes is shown as the 8 × 8 grid, so the cast never yields a
  // value beyond the enum's modes.
  const auto mode = layoutType >= 0 && layoutType < player_binding::kLayoutModeCount
                        ? static_cast<widgets::LayoutMode>(layoutType)
                        : widgets::LayoutMode::grid8x8;
  // Pages count from 0 inside and from 1 in the title, so page 0 reads as 1.
  return shell::trKey("扩展窗口") + QStringLiteral(" %1 - ").arg(windowId) + widgets::layoutLabel(mode) +
         QStringLiteral(" - ") + shell::trKey("Page") + QStringLiteral(" %1").arg(page + 1);
}

QCoro::Task<void> createExtensionPageShare(LiveExtensionWindowPageState& state, QWidget* context,
                                           pages::PageShareDialogs& dialogs, std::function<void(const QString&)> snack) {
  // Holds its own copy of `snack`, which may be empty; the key is translated when the notice is
  // shown.
  const auto notice = [snack](const char* key) {
    if (snack) snack(shell::trKey(key));
  };
  if (state.currentPageSharing.value()) {
    notice("当前页面正在分享");
    co_return;
  }
  QPointer<QWidget> shown = context;
  QPointer<LiveExtensionWindowPageState> alive = &state;
  const QString title = extensionPageShareTitle(state.windowId(), state.layoutType.value(), state.currentPage.value());
  auto asking = dialogs.showPageShareCreateDialog(context, title);
  const std::optional<pages::PageShareCreateOptions> options = co_await std::move(asking);
  if (!options || !shown || !alive) co_return;
  auto sending = state.sendAction("createPageShare", Json(options->toJson()));
  const Json reply = co_await sending;
  // Checked again after each wait before `state` or `context` is touched, as both are plain
  // references to objects this coroutine does not own.
  if (!shown || !alive) co_return;
  if (!succeeded(reply)) {
    const Json* code = core::json::member(reply, "errorCode");
    notice(code && code->is_string() && code->get<std::string>() == pages::kPageAlreadyShared ? "当前页面正在分享"
                                                                                            : "创建分享失败");
    co_return;
  }
  const Json* invite = core::json::member(reply, "inviteCode");
  // A public share, or a private one whose reply has no usable code, skips the dialog and gets the
  // notice alone.
  if (!options->isPublic && invite && invite->is_string() && !invite->get<std::string>().empty()) {
    pages::PageShareSessionSummary session;
    if (const Json* id = core::json::member(reply, "sessionId"); id && id->is_string()) session.sessionId = id->get<std::string>();
    session.isPublic = false;
    session.inviteCode = invite->get<std::string>();
    // The share lives in the main process: the dialogs show the reply's code for this
    // window's page, which this process's share service does not know.
    session.source.type = pages::PageShareSourceType::extensionWindow;
    session.source.sourceWindowId = state.windowId();
    session.source.basePosition = state.basePosition.value();
    session.source.layoutType = state.layoutType.value();
    session.source.page = state.currentPage.value();
    auto showing = dialogs.showPageShareInviteCodeDialog(context, session);
    co_await std::move(showing);
    if (!shown || !alive) co_return;
  }
  notice("分享已创建");
}

}  // namespace live_extension
