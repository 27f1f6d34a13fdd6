// The start-up's and the restart's road to the sender's share service: the one
// process-wide page_share::PageShareSessionService, given the running brand's switch
// and the signed-in user, the settings box and the secret protector of its history,
// its approval notices (joins and audio requests) passed on.
#pragma once

#include "core/subscription.h"
#include "shell/startup/services/page_share_services.h"

namespace page_share {
class PageShareSessionService;
}

namespace shell {

class PageShareSessionStartup final : public IPageShareSessionService {
 public:
  // The process-wide share service.
  PageShareSessionStartup();
  explicit PageShareSessionStartup(page_share::PageShareSessionService& service);

  QCoro::Task<void> initialize() override;
  QCoro::Task<void> stopAllForLifecycle(std::string logPrefix, PageShareStopReason reason) override;
  void activateCurrentUser(std::optional<std::string> userId) override;
  core::Subscribers<PageShareApprovalNotice>& pendingApprovalNotices() override { return notices_; }
  // The dialog the pages layer installed (setPageShareManagementOpener); nothing without one.
  void showManagementDialog(PageShareApprovalNotice approval, PageShareLocateAction locate) override;

 private:
  page_share::PageShareSessionService& service_;
  core::Subscribers<PageShareApprovalNotice> notices_;
  core::Subscription forwarding_;
};

// Opens the share management dialog with the notice as its spotlight; installed by
// the pages layer, which holds the dialogs (the shell sits below the widgets).
using PageShareManagementOpener = std::function<void(PageShareApprovalNotice, PageShareLocateAction)>;
void setPageShareManagementOpener(PageShareManagementOpener opener);

}  // namespace shell
