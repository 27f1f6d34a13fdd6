// The public share list of the join workspace: the empty states (discovery off, nothing
// found while scanning or not) or the shares in the service's order, 8 apart, with an
// always visible scroll bar. Each item shows its availability, title, sender, page and
// permissions, and its join button (free shares only, never while a join runs).
#pragma once

#include <QWidget>

#include "page_share/page_share_lan_records.h"

class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace services {
class PageShareGuestService;
}

namespace pages {

class PageShareGuestPageContext;

class PageShareGuestPublicListItem final : public QWidget {
  Q_OBJECT

 public:
  PageShareGuestPublicListItem(const page_share::PageSharePublicSummary& summary, bool joinEnabled,
                               QWidget* parent = nullptr);

  QPushButton* joinButton() const { return join_; }
  // The join button: free shares only, never while a join runs.
  void setJoining(bool joining);
  // "第 1 页 · 可加入".
  static QString infoText(const page_share::PageSharePublicSummary& summary);

 private:
  QPushButton* join_;
  bool available_;
};

class PageShareGuestPublicList final : public QWidget {
  Q_OBJECT

 public:
  PageShareGuestPublicList(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                           QWidget* parent = nullptr);

  QScrollArea* scrollArea() const { return scroll_; }

 private:
  void rebuild();
  void refreshJoinButtons();

  services::PageShareGuestService& service_;
  PageShareGuestPageContext& page_;
  QStackedLayout* stack_;
  QScrollArea* scroll_;
  QWidget* empty_ = nullptr;
  QVBoxLayout* items_;
};

}  // namespace pages
