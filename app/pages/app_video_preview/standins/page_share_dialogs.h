// The page-share dialogs the live page opens: share creation, the invite code of a
// new share, and share management (whose locate action shows a share's page).
// Until page share exists the page runs on `NoPageShareDialogs`: creation is
// cancelled, and the other two show nothing.
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "pages/app_video_preview/standins/page_share_services.h"

class QWidget;

namespace pages {

class PageShareDialogs {
 public:
  static constexpr const char* kTypeName = "PageShareDialogs";
  virtual ~PageShareDialogs() = default;
  // The options chosen, none when cancelled.
  virtual QCoro::Task<std::optional<PageShareCreateOptions>> showPageShareCreateDialog(QWidget* context,
                                                                                       QString defaultTitle) = 0;
  virtual QCoro::Task<void> showPageShareInviteCodeDialog(QWidget* context, PageShareSessionSummary session) = 0;
  virtual QCoro::Task<void> showPageShareManagementDialog(
      QWidget* context, std::function<QCoro::Task<bool>(std::string sessionId)> locate) = 0;
};

class NoPageShareDialogs final : public PageShareDialogs {
 public:
  QCoro::Task<std::optional<PageShareCreateOptions>> showPageShareCreateDialog(QWidget*, QString) override {
    co_return std::nullopt;
  }
  QCoro::Task<void> showPageShareInviteCodeDialog(QWidget*, PageShareSessionSummary) override { co_return; }
  QCoro::Task<void> showPageShareManagementDialog(QWidget*, std::function<QCoro::Task<bool>(std::string)>) override {
    co_return;
  }
};

}  // namespace pages
