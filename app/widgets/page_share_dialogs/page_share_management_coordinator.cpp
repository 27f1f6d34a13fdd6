/*
 * Keeps one management dialog open at a time and routes callers to it. A call to show stores the
 * locate function and offers the notice, then either builds and runs a dialog or waits for
 * closed() from the one already open. The dialog reads the spotlight and the service from here and
 * sends locate requests back through locateSession.
 */
#include "widgets/page_share_dialogs/page_share_management_coordinator.h"

#include <QCoroSignal>

#include "page_share/page_share_session_service.h"
#include "widgets/page_share_dialogs/page_share_management_dialog.h"

namespace widgets {

// Allocated once and never deleted, so no destructor runs during static teardown at exit.
PageShareManagementDialogCoordinator& PageShareManagementDialogCoordinator::instance() {
  static auto* coordinator = new PageShareManagementDialogCoordinator;
  return *coordinator;
}

PageShareManagementDialogCoordinator::PageShareManagementDialogCoordinator(page_share::PageShareSessionService* service)
    : service_(service) {}

page_share::PageShareSessionService& PageShareManagementDialogCoordinator::service() const {
  return service_ ? *service_ : page_share::PageShareSessionService::instance();
}

void PageShareManagementDialogCoordinator::offer(
    const std::optional<page_share::PageSharePendingApprovalNotice>& notice) {
  if (!notice) return;
  const auto& current = spotlight_.value();
  // With sequence 7 lit, a notice numbered 5 is dropped, while 7 or 8 is set.
  if (current && current->sequence > notice->sequence) return;  // an older notice
  spotlight_.set(notice);
}

QCoro::Task<void> PageShareManagementDialogCoordinator::show(
    QWidget* context, PageShareLocateFunction onLocate,
    std::optional<page_share::PageSharePendingApprovalNotice> notice) {
  onLocate_ = std::move(onLocate);
  // Offered before the visible_ check, so an open dialog gets the notice too.
  offer(notice);
  if (visible_) {
    co_await qCoro(this, &PageShareManagementDialogCoordinator::closed);
    co_return;
  }
  visible_ = true;
  auto* dialog = makePageShareManagementDialog(context, *this);
  dialog_ = dialog;
  if (dialog) {
    auto showing = runPageShareManagementDialog(dialog, context);
    co_await std::move(showing);
  }
  // State is reset before closed() is emitted, so a slot sees no open dialog.
  visible_ = false;
  dialog_ = nullptr;
  spotlight_.set(std::nullopt);
  emit closed();
}

QCoro::Task<bool> PageShareManagementDialogCoordinator::locateSession(page_share::PageShareSession session) {
  if (!onLocate_) co_return false;
  // A copy, because show may replace onLocate_ while this call is suspended.
  PageShareLocateFunction locate = onLocate_;
  auto located = locate(std::move(session));
  const bool shown = co_await std::move(located);
  co_return shown;
}

QCoro::Task<void> showPageShareManagementDialog(QWidget* context, PageShareLocateFunction onLocate,
                                                std::optional<page_share::PageSharePendingApprovalNotice> approvalSpotlight) {
  auto showing =
      PageShareManagementDialogCoordinator::instance().show(context, std::move(onLocate), std::move(approvalSpotlight));
  co_await std::move(showing);
}

}  // namespace widgets
