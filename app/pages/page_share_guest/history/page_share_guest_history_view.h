// The receiver page's connection history tab: the animated two-column grid of the
// shares this receiver joined, each entry with its join, automatic-connection star and
// removal.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "core/clock_animation.h"
#include "core/subscription.h"
#include "pages/page_share_guest/history/page_share_guest_history_actions.h"
#include "services/page_share_guest/page_share_guest_history_entry.h"

class QScrollArea;

namespace services {
class PageShareGuestService;
}  // namespace services

namespace pages {

class PageShareGuestPageContext;
class PageShareGuestHistoryItem;

class PageShareGuestHistoryView final : public QWidget {
  Q_OBJECT
 public:
  PageShareGuestHistoryView(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                            QWidget* parent = nullptr);
  ~PageShareGuestHistoryView() override;

  // The grid's scroll area (its vertical bar is always shown).
  QScrollArea* scrollArea() const { return scroll_; }
  // The entry widgets in the order of the history the grid shows.
  std::vector<PageShareGuestHistoryItem*> items() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Takes a fresh copy of the history; entries that changed place move there.
  void takeHistory();
  // Shows the suppression and the join state on every entry.
  void refreshItems();
  // The grid while there are entries, else the page's empty state.
  void showEmptyState(bool empty);
  // Puts every entry at its place for the current width; `animate`: entries that
  // change place move there over 420 ms.
  void place(bool animate);

  services::PageShareGuestService& service_;
  PageShareGuestPageContext& page_;
  PageShareGuestHistoryActions actions_;
  QScrollArea* scroll_ = nullptr;
  QWidget* canvas_ = nullptr;
  QWidget* emptyState_ = nullptr;
  std::vector<services::PageShareGuestHistoryEntry> entries_;
  std::map<std::string, QPointer<PageShareGuestHistoryItem>> items_;  // by stable key
  std::map<std::string, QPoint> moveFrom_;
  core::ClockAnimation moves_;
  std::vector<core::Subscription> subscriptions_;
};

}  // namespace pages
