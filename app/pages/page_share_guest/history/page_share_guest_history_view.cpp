/*
 * Mirrors the service's connection history as a scrolled grid of cards, one card per stable key. A
 * history change goes through takeHistory, which drops cards that are gone, creates missing ones,
 * fills them all and then places them; changes of the join state or of the suppression only refill
 * them. Cards are kept across changes so that they can glide to a new position. Button clicks
 * start coroutines, and a changed history comes back through the same listener.
 */
#include "pages/page_share_guest/history/page_share_guest_history_view.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <set>

#include "core/coro.h"
#include "pages/page_share_guest/history/page_share_guest_history_grid_layout.h"
#include "pages/page_share_guest/history/page_share_guest_history_item.h"
#include "pages/page_share_guest/page_share_guest_page_context.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

namespace pages {

namespace {
using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kMove = 420ms;

QString scrollBarStyle() {
  const widgets::DialogPalette palette = widgets::dialogPalette();
  // The bar is as wide as the margin the grid keeps free at its right, so it does not cover the
  // cards.
  return QStringLiteral("QScrollBar:vertical { width: %1px; background: transparent; margin: 0; }"
                        "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 24px; }"
                        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
      .arg(kHistoryGridMargin)
      .arg(widgets::withOpacity(palette.secondaryText, 0.45).name(QColor::HexArgb));
}
}  // namespace

PageShareGuestHistoryView::PageShareGuestHistoryView(services::PageShareGuestService& service,
                                                     PageShareGuestPageContext& page, QWidget* parent)
    : QWidget(parent), service_(service), page_(page), actions_(service, page, this) {
  setObjectName(QStringLiteral("connectionHistory"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("historyScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  // The canvas gets its size from place(), not from the scroll area.
  scroll_->setWidgetResizable(false);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Shown at any content height, so the width left for the cards does not depend on how many there
  // are.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->viewport()->setAutoFillBackground(false);
  canvas_ = new QWidget;
  canvas_->setObjectName(QStringLiteral("historyGrid"));
  canvas_->setAutoFillBackground(false);
  scroll_->setWidget(canvas_);
  layout->addWidget(scroll_);
  scroll_->verticalScrollBar()->setStyleSheet(scrollBarStyle());
  widgets::rebuildOnThemeChange(this, [this] {
    scroll_->verticalScrollBar()->setStyleSheet(scrollBarStyle());
    // The empty state's icon was made with the old theme's colour, so it is built again. The
    // pointer is cleared first because showEmptyState builds only when there is none.
    if (emptyState_) {
      delete emptyState_;
      emptyState_ = nullptr;
      showEmptyState(true);
    }
  });

  services::PageShareGuestState& state = service_.state();
  subscriptions_.push_back(state.connectionHistory.listen([this](const auto&) { takeHistory(); }));
  subscriptions_.push_back(state.autoConnectSuppressedByAutoLogin.listen([this](bool) { refreshItems(); }));
  subscriptions_.push_back(state.joinState.listen([this](services::PageShareGuestJoinState) { refreshItems(); }));
  takeHistory();
}

PageShareGuestHistoryView::~PageShareGuestHistoryView() = default;

// Follows entries_, since the map's order is not the list's order.
std::vector<PageShareGuestHistoryItem*> PageShareGuestHistoryView::items() const {
  std::vector<PageShareGuestHistoryItem*> ordered;
  for (const auto& entry : entries_) {
    const auto found = items_.find(entry.stableKey());
    if (found != items_.end() && found->second) ordered.push_back(found->second);
  }
  return ordered;
}

void PageShareGuestHistoryView::takeHistory() {
  // The old list is kept to tell below whether the order has changed.
  std::vector<services::PageShareGuestHistoryEntry> previous = std::move(entries_);
  entries_ = service_.state().connectionHistory.value();
  std::set<std::string> keys;
  for (const auto& entry : entries_) keys.insert(entry.stableKey());
  for (auto it = items_.begin(); it != items_.end();) {
    if (keys.count(it->first)) {
      ++it;
      continue;
    }
    if (PageShareGuestHistoryItem* gone = it->second) {
      gone->hide();
      gone->setParent(nullptr);
      // Deleted later, because the history can change while one of this card's own buttons is
      // still handling a click.
      gone->deleteLater();
    }
    it = items_.erase(it);
  }
  for (const auto& entry : entries_) {
    const std::string key = entry.stableKey();
    // A known card is reused with its position and highlight; its new data arrives in
    // refreshItems.
    if (items_.count(key)) continue;
    PageShareGuestHistoryItem::Actions actions;
    actions.join = [this](const services::PageShareGuestHistoryEntry& chosen) {
      // The coroutine takes its own copy of the entry, so `chosen` need not outlive this call.
      core::launch(actions_.joinHistoryEntry(chosen), "page share history join");
    };
    actions.remove = [this](const services::PageShareGuestHistoryEntry& chosen) {
      core::launch(actions_.confirmRemoveHistory(chosen), "page share history removal");
    };
    actions.setAutoConnect = [this](const std::string& stableKey, bool enabled) {
      core::launch(service_.setAutoConnectHistory(stableKey, enabled), "page share history auto connect");
    };
    auto* item = new PageShareGuestHistoryItem(std::move(actions), canvas_);
    items_[key] = item;
  }
  // Fills the new cards before place() shows them.
  refreshItems();
  showEmptyState(entries_.empty());
  // Entries known before keep their place until they move; new ones appear at theirs.
  bool orderChanged = previous.size() != entries_.size();
  // The sizes are compared first, so previous[i] is read only when both lists are equally long.
  for (size_t i = 0; !orderChanged && i < entries_.size(); ++i) {
    orderChanged = previous[i].stableKey() != entries_[i].stableKey();
  }
  // The first filling, or one after an empty list, puts the cards straight at their places.
  place(orderChanged && !previous.empty());
}

void PageShareGuestHistoryView::showEmptyState(bool empty) {
  if (empty && !emptyState_) {
    const widgets::DialogPalette palette = widgets::dialogPalette();
    emptyState_ = page_.buildEmptyState(widgets::glyphIcon(widgets::DialogGlyph::history, palette.secondaryText, 40),
                                        shell::trKey("暂无连接历史"), this);
    emptyState_->setObjectName(QStringLiteral("historyEmpty"));
    layout()->addWidget(emptyState_);
  } else if (!empty && emptyState_) {
    delete emptyState_;
    emptyState_ = nullptr;
  }
  scroll_->setVisible(!empty);
}

void PageShareGuestHistoryView::refreshItems() {
  const bool suppressed = service_.state().autoConnectSuppressedByAutoLogin.value();
  const bool joining = page_.isJoining();
  for (const auto& entry : entries_) {
    if (auto item = items_[entry.stableKey()]) item->setEntry(entry, suppressed, joining);
  }
}

// Sizes change at once, while positions may glide. Cards that do not glide are put at their
// targets right here, so the animation handles only those recorded in moveFrom_.
void PageShareGuestHistoryView::place(bool animate) {
  const auto grid = PageShareGuestHistoryGridLayout::of(width(), int(entries_.size()));
  // The extra height keeps the margin free below the last row.
  canvas_->resize(grid.contentWidth, grid.height + kHistoryGridMargin);
  std::map<std::string, QPoint> targets;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string key = entries_[i].stableKey();
    PageShareGuestHistoryItem* item = items_[key];
    if (!item) continue;
    const QRect rect = grid.entryRect(int(i));
    targets[key] = rect.topLeft();
    // isVisible() is also false while a parent is hidden, so a history shown on no visible tab is
    // rearranged without animation.
    const bool moves = animate && item->isVisible() && item->pos() != rect.topLeft();
    if (moves) {
      // The present position, even in the middle of an earlier move, so a second change continues
      // from where the card is.
      moveFrom_[key] = item->pos();
    } else {
      // An earlier move must no longer pull this card along.
      moveFrom_.erase(key);
      item->move(rect.topLeft());
    }
    item->resize(rect.size());
    item->show();
  }
  // With `animate` false every card has already been put at its target, so a running move can be
  // stopped without leaving one halfway.
  if (!animate || moveFrom_.empty()) {
    moves_.stop();
    moveFrom_.clear();
    return;
  }
  moves_.start(
      this, kMove, QEasingCurve::InOutCubic,
      [this, targets](double eased) {
        for (const auto& [key, from] : moveFrom_) {
          const auto item = items_.find(key);
          const auto target = targets.find(key);
          // A card can be removed while the others are still moving; its key is then skipped.
          if (item == items_.end() || !item->second || target == targets.end()) continue;
          const QPoint delta = target->second - from;
          // Moving one row down is a delta of 108, so at an eased progress of 0.5 the card is 54
          // pixels below its start.
          item->second->move(from + QPoint(qRound(delta.x() * eased), qRound(delta.y() * eased)));
        }
      },
      [this] { moveFrom_.clear(); });
}

void PageShareGuestHistoryView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Not animated, so the cards follow the width directly while the window is being resized; this
  // also ends a running move.
  place(false);
}

}  // namespace pages
