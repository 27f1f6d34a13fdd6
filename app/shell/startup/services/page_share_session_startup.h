// The start-up's and the restart's road to the sender's share service: the one
// process-wide page_share::PageShareSessionService, given the running brand's switch
// and the signed-in user, the settings box and the secret protector of its history,
// its approval notices of receivers passed on.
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

 private:
  page_share::PageShareSessionService& service_;
  core::Subscribers<PageShareApprovalNotice> notices_;
  core::Subscription forwarding_;
};

}  // namespace shell
