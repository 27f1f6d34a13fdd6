/*
 * Puts the public list and the connection history behind two tabs and keeps their counts current.
 * The tab bar's index selects the page in an outer stack, so tabs and pages must be added in the
 * same order. Inside the history page a second stack switches between the history view and its
 * empty state. Both refresh methods read the service's state directly, and the listeners call them
 * when the shares or the history change.
 */
#include "pages/page_share_guest/join/page_share_guest_shares_tabs.h"

#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include "pages/page_share_guest/history/page_share_guest_history_view.h"
#include "pages/page_share_guest/join/page_share_guest_public_list.h"
#include "pages/page_share_guest/page_share_guest_icons.h"
#include "pages/page_share_guest/page_share_guest_look.h"
#include "pages/page_share_guest/page_share_guest_page_context.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"

namespace pages {
namespace {

// For example, the label "连接历史" with a count of 3 gives "连接历史 (3)".
QString counted(const QString& label, size_t count) {
  return label + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
}

}  // namespace

PageShareGuestSharesTabs::PageShareGuestSharesTabs(services::PageShareGuestService& service,
                                                   PageShareGuestPageContext& page, QWidget* parent)
    : QWidget(parent), service_(service), page_(page), tabs_(new QTabBar), pages_(nullptr), historyPages_(nullptr) {
  setObjectName(QStringLiteral("pageShareSharesTabs"));
  const PageShareGuestLook look = PageShareGuestLook::current();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  tabs_->setObjectName(QStringLiteral("sharesTabBar"));
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  tabs_->setIconSize({18, 18});
  // The tabs start without text; refreshCounts() supplies it. Index 0 is the public list and index
  // 1 the history, here and in refreshCounts().
  tabs_->addTab(pageShareGuestIcon(PageShareGuestIcon::cast, look.text), QString());
  tabs_->addTab(pageShareGuestIcon(PageShareGuestIcon::history, look.text), QString());
  tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 8px 16px; font-size: 14px; color: %1; border: none; "
                                      "border-bottom: 2px solid transparent; } QTabBar::tab:selected { color: %2; "
                                      "border-bottom: 2px solid %2; }")
                           .arg(look.muted.name(), look.accent.name()));
  column->addWidget(tabs_);
  auto* stackHost = new QWidget;
  pages_ = new QStackedLayout(stackHost);
  pages_->addWidget(new PageShareGuestPublicList(service_, page_));
  // The host gives the view and the empty state one shared place, so the outer stack sees a single
  // history page.
  auto* historyHost = new QWidget;
  historyHost->setObjectName(QStringLiteral("historyTab"));
  historyPages_ = new QStackedLayout(historyHost);
  historyView_ = new PageShareGuestHistoryView(service_, page_);
  historyPages_->addWidget(historyView_);
  historyEmpty_ = page_.buildEmptyState(pageShareGuestIcon(PageShareGuestIcon::history, look.muted, 40),
                                        shell::trKey("暂无连接历史"), historyHost);
  historyPages_->addWidget(historyEmpty_);
  pages_->addWidget(historyHost);
  column->addWidget(stackHost, 1);
  // Connected after the tabs are added, so the selection made by the first addTab() is not heard.
  // None is needed: the tab bar and the stack both start at index 0.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { pages_->setCurrentIndex(index); });

  auto& state = service_.state();
  state.publicShares.listen(this, [this](const std::vector<page_share::PageSharePublicSummary>&) { refreshCounts(); });
  state.connectionHistory.listen(this, [this](const std::vector<services::PageShareGuestHistoryEntry>&) {
    refreshCounts();
    refreshHistory();
  });
  // Sets the first texts and the first history page from what the state already holds.
  refreshCounts();
  refreshHistory();
}

void PageShareGuestSharesTabs::refreshCounts() {
  const auto& state = service_.state();
  tabs_->setTabText(0, counted(shell::trKey("公开分享列表"), state.publicShares.value().size()));
  tabs_->setTabText(1, counted(shell::trKey("连接历史"), state.connectionHistory.value().size()));
}

// Both widgets live as long as the tabs, and only the visible one changes. An empty history shows
// the empty state, and the first entry brings the view back.
void PageShareGuestSharesTabs::refreshHistory() {
  historyPages_->setCurrentWidget(service_.state().connectionHistory.value().empty() ? historyEmpty_ : historyView_);
}

}  // namespace pages
