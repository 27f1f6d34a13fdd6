#include "pages/app_video_preview/live_page_share_dialogs.h"

#include "core/coro.h"
#include "core/navigator.h"
#include "core/service_locator.h"
#include "page_share/page_share_session_service.h"
#include "shell/startup/services/page_share_session_startup.h"
#include "translations/tr.h"
#include "widgets/page_share_dialogs/page_share_create_dialog.h"
#include "widgets/page_share_dialogs/page_share_invite_code_dialog.h"
#include "widgets/page_share_dialogs/page_share_management_coordinator.h"

namespace pages {

namespace {

// The live page's locate action (by session id) as the management dialog calls it.
widgets::PageShareLocateFunction bySessionId(std::function<QCoro::Task<bool>(std::string)> locate) {
  return [locate = std::move(locate)](page_share::PageShareSession session) -> QCoro::Task<bool> {
    if (!locate) co_return false;
    auto locating = locate(session.sessionId);
    const bool shown = co_await std::move(locating);
    co_return shown;
  };
}

}  // namespace

LivePageShareDialogs::LivePageShareDialogs(page_share::PageShareSessionService* service)
    : service_(service),
      coordinator_(service ? std::make_unique<widgets::PageShareManagementDialogCoordinator>(service) : nullptr) {}

LivePageShareDialogs::~LivePageShareDialogs() = default;

page_share::PageShareSessionService& LivePageShareDialogs::service() const {
  return service_ ? *service_ : page_share::PageShareSessionService::instance();
}

QCoro::Task<std::optional<PageShareCreateOptions>> LivePageShareDialogs::showPageShareCreateDialog(QWidget* context,
                                                                                                   QString defaultTitle) {
  auto asking = widgets::showPageShareCreateDialog(context, std::move(defaultTitle));
  co_return co_await std::move(asking);
}

QCoro::Task<void> LivePageShareDialogs::showPageShareInviteCodeDialog(QWidget* context, PageShareSessionSummary session) {
  // An extension window has the code of its reply and no service to rotate it.
  if (session.source.type == PageShareSourceType::extensionWindow && session.inviteCode) {
    auto showing = widgets::showPageShareInviteCodeValueDialog(context, QString::fromStdString(*session.inviteCode),
                                                               shell::trKey("分享码"));
    co_await std::move(showing);
    co_return;
  }
  page_share::PageShareSession shown;
  page_share::PageShareSessionService& shares = service();
  if (const page_share::PageShareSession* known = shares.findSession(session.sessionId)) shown = *known;
  shown.sessionId = session.sessionId;
  auto showing = widgets::showPageShareInviteCodeDialog(context, std::move(shown), &shares);
  co_await std::move(showing);
}

QCoro::Task<void> LivePageShareDialogs::showPageShareManagementDialog(
    QWidget* context, std::function<QCoro::Task<bool>(std::string sessionId)> locate) {
  widgets::PageShareManagementDialogCoordinator& coordinator =
      coordinator_ ? *coordinator_ : widgets::PageShareManagementDialogCoordinator::instance();
  auto showing = coordinator.show(context, bySessionId(std::move(locate)));
  co_await std::move(showing);
}

void installPageShareDialogs() {
  if (!core::Locator::global().isRegistered<PageShareDialogs>()) {
    core::Locator::global().put<PageShareDialogs>(std::make_shared<LivePageShareDialogs>(), {}, true);
  }
  // An approval notice: the dialog over the main window with the notice as its spotlight.
  shell::setPageShareManagementOpener([](shell::PageShareApprovalNotice notice, shell::PageShareLocateAction locate) {
    core::launch(widgets::showPageShareManagementDialog(core::Navigator::root(), bySessionId(std::move(locate)),
                                                        std::move(notice)),
                 "page-share management dialog");
  });
}

}  // namespace pages
