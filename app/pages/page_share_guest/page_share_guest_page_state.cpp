#include "pages/page_share_guest/page_share_guest_page_state.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/navigator.h"
#include "core/overlay_messages.h"
#include "pages/chrome/theme_access.h"
#include "pages/page_share_guest/connected/page_share_guest_connected_workspace.h"
#include "pages/page_share_guest/join/page_share_guest_join_workspace.h"
#include "pages/page_share_guest/join/page_share_guest_password_prompt.h"
#include "pages/page_share_guest/page_share_guest_elided_label.h"
#include "pages/page_share_guest/page_share_guest_empty_state.h"
#include "pages/page_share_guest/page_share_guest_icons.h"
#include "pages/page_share_guest/page_share_guest_labels.h"
#include "pages/page_share_guest/page_share_guest_look.h"
#include "pages/page_share_guest/page_share_guest_window_size_saver.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages {
namespace {

constexpr int kAppBarHeight = 52;
constexpr int kEmptyIconSide = 40;

}  // namespace

PageShareGuestPageState::PageShareGuestPageState(services::PageShareGuestService& service,
                                                 services::PageShareGuestMediaService& media,
                                                 std::function<void()> onExit, QWidget* parent)
    : QWidget(parent), service_(service), media_(media), onExit_(std::move(onExit)) {
  setObjectName(QStringLiteral("pageShareGuestPageState"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("QWidget#pageShareGuestPageState { background: %1; }")
                    .arg(colourOf(currentTheme().scaffoldBackground).name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = buildAppBar();
  column->addWidget(appBar_);
  auto* bodyHost = new QWidget;
  body_ = new QStackedLayout(bodyHost);
  join_ = new PageShareGuestJoinWorkspace(service_, *this);
  body_->addWidget(join_);
  column->addWidget(bodyHost, 1);

  // initState. The stand-alone window's size saver follows the window from the page's
  // first show (the page is put into its window after it is built).
  qApp->installEventFilter(this);
  connectionWorker_ = service_.state().activeConnection.listen(
      [this](const std::optional<services::PageShareGuestConnection>&) { connectionChanged(); });
  build();
  core::launch(service_.resumeConfiguredDiscovery(), "恢复局域网发现");
}

PageShareGuestPageState::~PageShareGuestPageState() {
  // dispose, in its order.
  shown_ = false;
  // The views and their fields go first, so no part follows the service's last changes.
  delete connected_.data();
  delete join_;
  join_ = nullptr;
  connectionWorker_.cancel();
  if (qApp) qApp->removeEventFilter(this);
  // The stand-alone window's size saver: its pending save cancelled, the size saved once more.
  if (sizeSaver_) sizeSaver_->dispose();
  service_.pauseDiscovery(false);
  core::launch(service_.cancelPendingJoin(), "取消加入分享");
  core::launch(service_.leaveActiveShare(), "离开分享");
}

void PageShareGuestPageState::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!onExit_ || sizeSaver_) return;
  window_ = new PageShareGuestTopLevelWindow(this, this);
  sizeSaver_ = new PageShareGuestWindowSizeSaver(true, *window_, {}, this);
  window_->follow(sizeSaver_);
}

QWidget* PageShareGuestPageState::buildAppBar() {
  const PageShareGuestLook look = PageShareGuestLook::current();
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("pageShareAppBar"));
  bar->setFixedHeight(kAppBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 12, 0);
  row->setSpacing(8);
  back_ = new QToolButton;
  back_->setObjectName(QStringLiteral("pageShareBack"));
  back_->setToolTip(shell::trKey("返回"));
  back_->setAutoRaise(true);
  back_->setCursor(Qt::PointingHandCursor);
  back_->setIconSize({22, 22});
  back_->setIcon(pageShareGuestIcon(PageShareGuestIcon::back, look.text, 22));
  row->addWidget(back_);
  title_ = new PageShareGuestElidedLabel;
  title_->setObjectName(QStringLiteral("pageShareTitle"));
  title_->setStyleSheet(pageShareGuestTextStyle(17, look.text, true));
  row->addWidget(title_, 1);
  disconnect_ = new QPushButton(shell::trKey("断开连接"));
  disconnect_->setObjectName(QStringLiteral("pageShareDisconnect"));
  disconnect_->setCursor(Qt::PointingHandCursor);
  disconnect_->setIcon(pageShareGuestIcon(PageShareGuestIcon::linkOff, look.error));
  disconnect_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                            "font-size: 14px; padding: 6px 10px; }")
                                 .arg(look.error.name()));
  row->addWidget(disconnect_);
  connect(back_, &QToolButton::clicked, this, [this] { handleExit(); });
  connect(disconnect_, &QPushButton::clicked, this,
          [this] { core::launch(service_.leaveActiveShare(), "断开分享连接"); });
  return bar;
}

void PageShareGuestPageState::build() {
  const auto& connection = service_.state().activeConnection.value();
  appBar_->setVisible(!videoFullScreen_);
  title_->setFullText(connection ? QString::fromStdString(connection->title) : shell::trKey("接收分享"));
  disconnect_->setVisible(connection.has_value());
  if (connection && !connected_) {
    connected_ = new PageShareGuestConnectedWorkspace(service_, media_, *this);
    connect(connected_, &PageShareGuestConnectedWorkspace::videoFullScreenChanged, this,
            [this](bool on) { setVideoFullScreenMirror(on); });
    body_->addWidget(connected_);
  }
  if (!connection && connected_) {
    PageShareGuestConnectedWorkspace* gone = connected_;
    connected_ = nullptr;
    body_->removeWidget(gone);
    gone->deleteLater();
  }
  body_->setCurrentWidget(connected_ ? static_cast<QWidget*>(connected_) : join_);
}

QLabel* PageShareGuestPageState::appBarTitle() const { return title_; }

void PageShareGuestPageState::connectionChanged() {
  if (!service_.state().activeConnection.value() && shown_ && videoFullScreen_) videoFullScreen_ = false;
  build();
}

void PageShareGuestPageState::setVideoFullScreenMirror(bool on) {
  if (videoFullScreen_ == on) return;
  videoFullScreen_ = on;
  appBar_->setVisible(!on);
}

void PageShareGuestPageState::handleExit() {
  if (onExit_) {
    onExit_();
    return;
  }
  if (core::Navigator* navigator = widgets::navigatorOf(this)) (void)navigator->pop();
}

bool PageShareGuestPageState::handleHardwareKey(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress || event.key() != Qt::Key_Escape || !videoFullScreen_) return false;
  if (connected_) connected_->setVideoFullScreen(false);
  setVideoFullScreenMirror(false);
  return true;
}

bool PageShareGuestPageState::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && handleHardwareKey(static_cast<const QKeyEvent&>(*event))) return true;
  return QWidget::eventFilter(watched, event);
}

QCoro::Task<std::optional<QString>> PageShareGuestPageState::requestPassword() {
  auto asking = requestPageSharePassword(this);
  std::optional<QString> answer = co_await std::move(asking);
  co_return answer;
}

QString PageShareGuestPageState::joinStatusLabel(page_share::PageShareJoinStatus status) const {
  return shell::trKey(pageShareJoinStatusKey(status));
}

void PageShareGuestPageState::showMessage(const QString& text) {
  (void)core::Snack::show(text, shell::trKey("接收分享"), core::kSnackDuration, window());
}

bool PageShareGuestPageState::isJoining() const { return isPageShareGuestJoining(service_.state().joinState.value()); }

QWidget* PageShareGuestPageState::buildEmptyState(const QIcon& icon, const QString& text, QWidget* parent) {
  auto* empty = new PageShareGuestEmptyState(icon.pixmap(QSize(kEmptyIconSide, kEmptyIconSide), 2.0), text, parent);
  return empty;
}

}  // namespace pages
