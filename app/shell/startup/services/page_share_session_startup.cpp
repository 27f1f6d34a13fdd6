#include "shell/startup/services/page_share_session_startup.h"

#include <QCoroTask>

#include "page_share/page_share_session_service.h"
#include "core/secret_protector.h"
#include "logging/kq_log.h"
#include "platform/user_manager.h"
#include "shell/startup/app_stores.h"
#include "shell/brand/app_global.h"

namespace shell {

PageShareSessionStartup::PageShareSessionStartup()
    : PageShareSessionStartup(page_share::PageShareSessionService::instance()) {}

PageShareSessionStartup::PageShareSessionStartup(page_share::PageShareSessionService& service) : service_(service) {
  page_share::PageShareSessionEnvironment environment;
  environment.sharingEnabled = [] { return AppGlobal::brandConfig().enablePageShare; };
  environment.currentUser = [] { return platform::UserManager::getInstance().currentUser(); };
  environment.settingsBox = [] { return AppStores::settingsBox(); };
  environment.protector = [] { return core::SecretProtector::instance(); };
  service_.setEnvironment(std::move(environment));
  // Every notice, a receiver waiting to join or a receiver's audio request: the main
  // window opens share management with it in the spotlight, since an answer that never
  // comes is a refusal after 120 s.
  forwarding_ = service_.pendingApprovalNotices().listen(
      [this](const page_share::PageSharePendingApprovalNotice& notice) { notices_.notify(notice); });
}

QCoro::Task<void> PageShareSessionStartup::initialize() {
  auto initializing = service_.initialize();
  co_await std::move(initializing);
}

void PageShareSessionStartup::activateCurrentUser(std::optional<std::string> userId) {
  const page_share::PageShareCheck activated = service_.activateCurrentUser(std::move(userId));
  if (!activated.ok()) KQLog::warn("切换分页分享用户失败: " + activated.errorMessage);
}

QCoro::Task<void> PageShareSessionStartup::stopAllForLifecycle(std::string logPrefix, PageShareStopReason reason) {
  auto stopping = service_.stopAllForLifecycle(std::move(logPrefix), reason);
  co_await std::move(stopping);
}

namespace {
PageShareManagementOpener& managementOpener() {
  static PageShareManagementOpener opener;
  return opener;
}
}  // namespace

void setPageShareManagementOpener(PageShareManagementOpener opener) { managementOpener() = std::move(opener); }

void PageShareSessionStartup::showManagementDialog(PageShareApprovalNotice approval, PageShareLocateAction locate) {
  if (managementOpener()) managementOpener()(std::move(approval), std::move(locate));
}

}  // namespace shell
