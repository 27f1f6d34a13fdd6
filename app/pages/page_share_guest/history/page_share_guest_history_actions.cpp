/*
 * Runs the join and the removal of a history entry as coroutines that wait for the service and for
 * the user's answers. Each takes its entry by value, so the entry outlives the click that started
 * it even if the history list changes meanwhile. After waiting for a dialog or a join, the widget
 * behind the dialogs is checked before anything else is used.
 */
#include "pages/page_share_guest/history/page_share_guest_history_actions.h"

#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/coro.h"
#include "pages/page_share_guest/page_share_guest_page_context.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"
#include "widgets/message_dialog/alert_dialog.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

namespace pages {

using page_share::PageShareJoinResult;
using page_share::PageShareJoinStatus;
using services::PageShareGuestHistoryEntry;

PageShareGuestHistoryActions::PageShareGuestHistoryActions(services::PageShareGuestService& service,
                                                           PageShareGuestPageContext& page, QWidget* dialogContext)
    : service_(service), page_(page), dialogContext_(dialogContext) {}

QCoro::Task<void> PageShareGuestHistoryActions::joinHistoryEntry(PageShareGuestHistoryEntry entry) {
  // The actions live as long as the view that is their dialog context.
  QPointer<QWidget> self(dialogContext_);
  // Bound before the first wait, so the later steps do not reach the service and the page through
  // this object's members.
  services::PageShareGuestService& service = service_;
  PageShareGuestPageContext& page = page_;
  std::optional<PageShareJoinResult> result;
  // A password share with a token takes this path too and is joined without asking for the
  // password.
  if ((!entry.requiresPassword && !entry.isPrivate) || entry.persistentAccessToken) {
    auto joining = service.joinHistory(entry);
    result = co_await std::move(joining);
  } else {
    std::optional<page_share::PageSharePublicSummary> listed;
    if (!entry.inviteCode) {
      const std::string key = entry.stableKey();
      for (const auto& share : service.state().publicShares.value()) {
        // Must build the same text as stableKey() does, or no listed share is ever found.
        if (share.senderInstanceId + ":" + share.sessionId == key) {
          // Copied, because the public list can change while the password dialog is open.
          listed = share;
          break;
        }
      }
      if (!listed) {
        page.showMessage(shell::trKey("请开启局域网发现后重新认证"));
        co_return;
      }
    }
    std::optional<std::string> password;
    if (entry.requiresPassword) {
      auto asking = page.requestPassword();
      const std::optional<QString> typed = co_await std::move(asking);
      CORE_GUARD_OR_RETURN(self);
      // The dialog was cancelled: no join and no message.
      if (!typed) co_return;
      password = typed->toStdString();
    }
    if (listed) {
      auto joining = service.joinPublicShare(*listed, password);
      result = co_await std::move(joining);
    } else {
      auto joining = service.joinByInviteCode(*entry.inviteCode, password);
      result = co_await std::move(joining);
    }
  }
  CORE_GUARD_OR_RETURN(self);
  // Both paths above have set the result by now. A failure is reported only while the page is
  // still shown.
  if (result->status != PageShareJoinStatus::accepted && page.isShown()) {
    page.showMessage(page.joinStatusLabel(result->status));
  }
}

QCoro::Task<void> PageShareGuestHistoryActions::confirmRemoveHistory(PageShareGuestHistoryEntry entry) {
  QPointer<QWidget> self(dialogContext_);
  services::PageShareGuestService& service = service_;
  const widgets::DialogPalette palette = widgets::dialogPalette();
  widgets::AlertDialogSpec spec;
  spec.title = shell::trKey("删除连接记录");
  spec.message = shell::trKey("确定删除此连接记录吗？") + QLatin1Char('\n') + QString::fromStdString(entry.title) +
                 QStringLiteral("\n\n") + shell::trKey("删除后不会断开当前连接，但保存的分享码和长期认证将一并移除。");
  spec.actions = {{shell::trKey("取消"), palette.secondaryText, {}}, {shell::trKey("删除"), palette.onError, palette.error}};
  auto asking = widgets::showAlertDialog(dialogContext_, std::move(spec));
  const std::optional<int> answer = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self);
  // The answer is the index in spec.actions, so 1 is the delete button; reordering the actions
  // changes what is confirmed. Closing without an answer also ends here.
  if (answer != 1) co_return;
  auto removing = service.removeHistory(entry.stableKey());
  co_await std::move(removing);
}

}  // namespace pages
