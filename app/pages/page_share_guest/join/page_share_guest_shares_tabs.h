// The available-shares workspace: two tabs with their counts, "公开分享列表 (N)" with
// the public list and "连接历史 (M)" with the history grid, or its empty state while
// there is no history. The first tab is selected at first.
#pragma once

#include <QWidget>

class QStackedLayout;
class QTabBar;

namespace services {
class PageShareGuestService;
}

namespace pages {

class PageShareGuestPageContext;

class PageShareGuestSharesTabs final : public QWidget {
  Q_OBJECT

 public:
  PageShareGuestSharesTabs(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                           QWidget* parent = nullptr);

  QTabBar* tabBar() const { return tabs_; }

 private:
  void refreshCounts();
  void refreshHistory();

  services::PageShareGuestService& service_;
  PageShareGuestPageContext& page_;
  QTabBar* tabs_;
  QStackedLayout* pages_;
  QStackedLayout* historyPages_;
  QWidget* historyEmpty_ = nullptr;
  QWidget* historyView_ = nullptr;
};

}  // namespace pages
