// One entry of the history grid: the share's icon, title, sender and status line, its
// automatic-connection star, join and removal buttons. An entry set to connect
// automatically is drawn highlighted; the change of look takes 240 ms.
#pragma once

#include <QWidget>
#include <functional>

#include "core/clock_animation.h"
#include "services/page_share_guest/page_share_guest_history_entry.h"

namespace pages {

class PageShareGuestHistoryItem final : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void(const services::PageShareGuestHistoryEntry&)> join;
    std::function<void(const services::PageShareGuestHistoryEntry&)> remove;
    std::function<void(const std::string& stableKey, bool autoConnect)> setAutoConnect;
  };

  PageShareGuestHistoryItem(Actions actions, QWidget* parent = nullptr);
  ~PageShareGuestHistoryItem() override;

  // Shows `entry`; `suppressed`: account auto-login holds automatic connection back;
  // `joining`: a join runs, so the join button waits.
  void setEntry(const services::PageShareGuestHistoryEntry& entry, bool suppressed, bool joining);
  const services::PageShareGuestHistoryEntry& entry() const { return entry_; }
  // 0 plain, 1 highlighted; between while the look changes.
  double highlight() const { return highlight_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();

  Actions actions_;
  services::PageShareGuestHistoryEntry entry_;
  bool suppressed_ = false;
  bool joining_ = false;
  bool shown_ = false;
  double highlight_ = 0;
  core::ClockAnimation highlightAnimation_;
  QWidget* content_ = nullptr;
};

}  // namespace pages
