// The page-share dialogs as the live page and the extension windows open them: the
// share creation dialog, the invite code of a new share and share management, over
// the sender's share service (page_share_dialogs). `installPageShareDialogs` puts them
// in the locator for the extension windows and opens share management for the main
// window's approval notices.
#pragma once

#include "pages/app_video_preview/standins/page_share_dialogs.h"

#include <memory>

namespace page_share {
class PageShareSessionService;
}
namespace widgets {
class PageShareManagementDialogCoordinator;
}

namespace pages {

class LivePageShareDialogs final : public PageShareDialogs {
 public:
  // Over `service` with a management dialog of its own; the process's share service
  // (reached at the first call) and its one management dialog when null.
  explicit LivePageShareDialogs(page_share::PageShareSessionService* service = nullptr);
  ~LivePageShareDialogs() override;

  QCoro::Task<std::optional<PageShareCreateOptions>> showPageShareCreateDialog(QWidget* context,
                                                                               QString defaultTitle) override;
  // The share's code with its rotation; "当前分享不可用" when the share has none.
  QCoro::Task<void> showPageShareInviteCodeDialog(QWidget* context, PageShareSessionSummary session) override;
  QCoro::Task<void> showPageShareManagementDialog(
      QWidget* context, std::function<QCoro::Task<bool>(std::string sessionId)> locate) override;

 private:
  page_share::PageShareSessionService& service() const;

  page_share::PageShareSessionService* service_;
  std::unique_ptr<widgets::PageShareManagementDialogCoordinator> coordinator_;
};

// Once per process, before the start-up.
void installPageShareDialogs();

}  // namespace pages
