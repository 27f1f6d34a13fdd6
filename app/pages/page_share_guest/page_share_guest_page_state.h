// The receiver page's state: the lifecycle over the guest service, the app bar, the
// choice between the join workspace and the connected workspace, the Escape key while
// the video fills the page, and what the page's parts ask of it (the password prompt,
// the join answers' messages, the snack messages, the empty state). It holds no
// connection state of its own: everything shown comes from the services.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/subscription.h"
#include "pages/page_share_guest/page_share_guest_page_context.h"

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace services {
class PageShareGuestService;
class PageShareGuestMediaService;
}  // namespace services

namespace pages {

class PageShareGuestConnectedWorkspace;
class PageShareGuestElidedLabel;
class PageShareGuestJoinWorkspace;
class PageShareGuestTopLevelWindow;
class PageShareGuestWindowSizeSaver;

class PageShareGuestPageState final : public QWidget, public PageShareGuestPageContext {
  Q_OBJECT

 public:
  // initState: the key handler, the watch of the active connection, then the stored
  // discovery's browse and the automatic connection (not awaited).
  PageShareGuestPageState(services::PageShareGuestService& service, services::PageShareGuestMediaService& media,
                          std::function<void()> onExit, QWidget* parent = nullptr);
  // dispose: the watch and the key handler go, then discovery pauses (keeping the found
  // shares), a pending join is cancelled and the joined share left (none awaited).
  ~PageShareGuestPageState() override;

  // PageShareGuestPageContext
  QCoro::Task<std::optional<QString>> requestPassword() override;
  QString joinStatusLabel(page_share::PageShareJoinStatus status) const override;
  void showMessage(const QString& text) override;
  bool isJoining() const override;
  bool isShown() const override { return shown_; }
  QWidget* buildEmptyState(const QIcon& icon, const QString& text, QWidget* parent) override;

  bool isStandalone() const { return static_cast<bool>(onExit_); }
  bool isVideoFullScreen() const { return videoFullScreen_; }
  // The back button: the standalone window's close request, else back to the page
  // that opened the route.
  void handleExit();
  // A key-down of Escape while the video fills the page leaves that mode and is
  // consumed; every other key event is left to others.
  bool handleHardwareKey(const QKeyEvent& event);

  QWidget* appBar() const { return appBar_; }
  QLabel* appBarTitle() const;
  QToolButton* backButton() const { return back_; }
  QPushButton* disconnectButton() const { return disconnect_; }
  PageShareGuestJoinWorkspace* joinWorkspace() const { return join_; }
  PageShareGuestConnectedWorkspace* connectedWorkspace() const { return connected_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  QWidget* buildAppBar();
  void connectionChanged();
  void setVideoFullScreenMirror(bool on);

  services::PageShareGuestService& service_;
  services::PageShareGuestMediaService& media_;
  std::function<void()> onExit_;
  bool shown_ = true;
  bool videoFullScreen_ = false;
  core::Subscription connectionWorker_;
  QWidget* appBar_ = nullptr;
  PageShareGuestElidedLabel* title_ = nullptr;
  QToolButton* back_ = nullptr;
  QPushButton* disconnect_ = nullptr;
  QStackedLayout* body_ = nullptr;
  PageShareGuestJoinWorkspace* join_ = nullptr;
  QPointer<PageShareGuestConnectedWorkspace> connected_;
  // The stand-alone window's size saver and its window, once the page is in that window.
  PageShareGuestTopLevelWindow* window_ = nullptr;
  PageShareGuestWindowSizeSaver* sizeSaver_ = nullptr;
};

}  // namespace pages
