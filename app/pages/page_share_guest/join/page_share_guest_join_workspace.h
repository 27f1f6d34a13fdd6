// The receiver page's workspace while no share is joined: one column, centred and at
// most 920 wide: the usage guide, the auto-login notice, the discovery control, the
// invite section's header and row, the join progress and the available shares, which
// take the remaining height.
#pragma once

#include <QWidget>

namespace services {
class PageShareGuestService;
}

namespace pages {

class PageShareGuestPageContext;
class PageShareGuestDiscoveryControl;
class PageShareGuestInviteRow;
class PageShareGuestJoinProgress;
class PageShareGuestSharesTabs;

// While account auto-login holds the automatic connection back: the notice in a tinted
// box; hidden otherwise.
class PageShareGuestAutoLoginNotice final : public QWidget {
  Q_OBJECT

 public:
  explicit PageShareGuestAutoLoginNotice(services::PageShareGuestService& service, QWidget* parent = nullptr);
};

class PageShareGuestJoinWorkspace final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 920;

  PageShareGuestJoinWorkspace(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                              QWidget* parent = nullptr);

  PageShareGuestDiscoveryControl* discovery() const { return discovery_; }
  PageShareGuestInviteRow* inviteRow() const { return invite_; }
  PageShareGuestJoinProgress* progress() const { return progress_; }
  PageShareGuestSharesTabs* sharesTabs() const { return tabs_; }

 private:
  PageShareGuestDiscoveryControl* discovery_;
  PageShareGuestInviteRow* invite_;
  PageShareGuestJoinProgress* progress_;
  PageShareGuestSharesTabs* tabs_;
};

}  // namespace pages
