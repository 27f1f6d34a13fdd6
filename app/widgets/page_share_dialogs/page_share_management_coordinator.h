// The one share management dialog of the process: `show` opens it, or, while it is
// open, only replaces the locate function and the spotlight (an older approval notice
// never replaces a newer one) and waits for the open dialog to close. Closing clears
// the spotlight; the locate function stays until the next `show`.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/rx.h"
#include "page_share/page_share_models.h"

class QWidget;

namespace page_share {
class PageShareSessionService;
}

namespace widgets {

// Shows the share's page (the live grid switched to its layout and page, or its
// extension window revealed); true when it did.
using PageShareLocateFunction = std::function<QCoro::Task<bool>(page_share::PageShareSession)>;

class PageShareManagementDialogCoordinator : public QObject {
  Q_OBJECT
 public:
  static PageShareManagementDialogCoordinator& instance();
  // Over `service` (the process's when null); tests make their own.
  explicit PageShareManagementDialogCoordinator(page_share::PageShareSessionService* service = nullptr);

  core::Rx<std::optional<page_share::PageSharePendingApprovalNotice>>& approvalSpotlight() { return spotlight_; }
  page_share::PageShareSessionService& service() const;

  // Completes when the dialog (this call's or the one already open) has closed.
  QCoro::Task<void> show(QWidget* context, PageShareLocateFunction onLocate,
                         std::optional<page_share::PageSharePendingApprovalNotice> notice = std::nullopt);
  // The stored function's answer for `session`; false without one.
  QCoro::Task<bool> locateSession(page_share::PageShareSession session);
  bool isVisible() const { return visible_; }
  // The dialog open now; null when none.
  QWidget* openDialog() const { return dialog_; }

 signals:
  void closed();

 private:
  void offer(const std::optional<page_share::PageSharePendingApprovalNotice>& notice);

  page_share::PageShareSessionService* service_;
  core::Rx<std::optional<page_share::PageSharePendingApprovalNotice>> spotlight_;
  PageShareLocateFunction onLocate_;
  bool visible_ = false;
  QPointer<QWidget> dialog_;
};

// The callers' entry: `show` on the process's coordinator.
QCoro::Task<void> showPageShareManagementDialog(
    QWidget* context, PageShareLocateFunction onLocate,
    std::optional<page_share::PageSharePendingApprovalNotice> approvalSpotlight = std::nullopt);

}  // namespace widgets
