/*
 * Lays out the player page by hand and keeps it in step with the controller's state. State changes
 * lead to refreshOverlay(), refreshFullscreen() or arrange(), and arrange() works out the geometry
 * and stacking again from the current values, also on a resize. The page object finds or creates
 * its controller in the global locator, builds the view on it, and puts off onReady() until the
 * layout exists. The view holds the controller weakly, so its layout and overlay updates stop once
 * the controller is gone.
 */
#include "file_player/file_player_app_page.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/navigator.h"
#include "core/service_locator.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_bottom_bar.h"
#include "file_player/file_player_file_panel.h"
#include "file_player/file_player_page_rules.h"
#include "file_player/file_player_render_area.h"
#include "file_player/file_player_toolbar.h"
#include "file_player/file_player_window.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/chrome/fullscreen_video_view.h"
#include "pages/chrome/theme_access.h"
#include "shell/startup/file_launch_args.h"
#include "shell/startup/root_view.h"
#include "shell/startup/startup_window.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"

namespace file_player {
namespace {

// The pointer form of any_cast gives null instead of throwing when the root holds arguments of
// another type. A missing navigator and foreign arguments therefore both end in empty launch
// arguments.
shell::FileLaunchArgs launchArguments() {
  core::Navigator* root = core::Navigator::root();
  if (root == nullptr) return {};
  const auto* launch = std::any_cast<shell::FileLaunchArgs>(&root->arguments());
  return launch ? *launch : shell::FileLaunchArgs{};
}

// A layer that takes every pointer event over what lies beneath it.
class Swallow final : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void()> onPress;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // QWidget's own handler would ignore the event and so pass it to the parent; accepting it ends
    // it here, with or without an onPress.
    event->accept();
    if (onPress) onPress();
  }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override { event->accept(); }
};

}  // namespace

FilePlayerPageView::FilePlayerPageView(FilePlayerAppLogic& logic, QWidget* parent) : QWidget(parent), logic_(&logic) {
  setObjectName(QStringLiteral("filePlayerPage"));
  // A QWidget subclass does not paint its style sheet background by itself; this attribute makes
  // it do so.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#filePlayerPage{background:%1;}#filePlayerColumn{background:black;}")
                    .arg(pages::colourOf(pages::currentTheme().surface).name()));
  column_ = new QWidget(this);
  column_->setObjectName(QStringLiteral("filePlayerColumn"));
  column_->setAttribute(Qt::WA_StyledBackground);
  auto* stack = new QVBoxLayout(column_);
  toolbar_ = new FilePlayerToolbar(logic, column_);
  render_ = new FilePlayerRenderArea(logic, column_);
  bottom_ = new FilePlayerBottomBar(logic, column_);
  // The order fixes the layout indexes: the render area has to stay at index 1, the one arrange()
  // gives the stretch.
  stack->addWidget(toolbar_);
  stack->addWidget(render_, 1);
  stack->addWidget(bottom_);

  auto* scrim = new Swallow(this);
  scrim->setObjectName(QStringLiteral("filePlayerScrim"));
  scrim->setAttribute(Qt::WA_StyledBackground);
  scrim->setStyleSheet(QStringLiteral("background:rgba(0,0,0,46);"));
  // The click handler keeps a weak pointer, so a press after the controller has gone does nothing.
  QPointer<FilePlayerAppLogic> self = logic_;
  scrim->onPress = [self] {
    if (self) self->window().hideFloatingPanel();
  };
  scrim_ = scrim;
  panel_ = new FilePlayerFilePanel(logic, this);

  auto* overlay = new Swallow(this);
  overlay->setObjectName(QStringLiteral("filePlayerSwitching"));
  overlay->setAttribute(Qt::WA_StyledBackground);
  overlay->setStyleSheet(QStringLiteral("#filePlayerSwitching{background:rgba(0,0,0,107);}"));
  card_ = new QWidget(overlay);
  card_->setObjectName(QStringLiteral("filePlayerSwitchingCard"));
  card_->setAttribute(Qt::WA_StyledBackground);
  card_->setStyleSheet(QStringLiteral("#filePlayerSwitchingCard{background:rgba(0,0,0,184);border-radius:14px;"
                                      "border:1px solid rgba(255,255,255,20);}QLabel{color:white;}"));
  auto* cardColumn = new QVBoxLayout(card_);
  cardColumn->setContentsMargins(16, 20, 16, 20);
  auto* spinner = new widgets::ProgressSpinner(28, card_);
  spinner->setLook(kFallbackAccent, 2.5);
  cardColumn->addWidget(spinner, 0, Qt::AlignHCenter);
  overlayText_ = new QLabel(card_);
  overlayText_->setObjectName(QStringLiteral("switchingText"));
  overlayText_->setAlignment(Qt::AlignCenter);
  overlayText_->setWordWrap(true);
  cardColumn->addWidget(overlayText_);
  overlay_ = overlay;

  FilePlayerAppState& state = logic.state();
  state.isSwitchingPlayback.listen(this, [this](const bool&) { refreshOverlay(); });
  state.switchingPlaybackText.listen(this, [this](const QString&) { refreshOverlay(); });
  // Showing or hiding may slide the panel; pinning or unpinning asks for no animation.
  state.showPanel.listen(this, [this](const bool&) { arrange(true); });
  state.panelPinned.listen(this, [this](const bool&) { arrange(false); });
  pages::FullscreenController::to().isFullscreen.listen(this, [this](const bool&) { refreshFullscreen(); });
  panelShown_ = state.showPanel.value() ? 1.0 : 0.0;
  // Applies the values the state already holds; the listeners above serve later changes.
  arrange(false);
  refreshOverlay();
  refreshFullscreen();
}

int FilePlayerPageView::panelWidth() const { return filePlayerPanelWidth(width()); }

// The page's direct children are in no layout, so they would keep their old geometry if this did
// not place them again.
void FilePlayerPageView::resizeEvent(QResizeEvent*) { arrange(false); }

bool FilePlayerPageView::eventFilter(QObject*, QEvent*) { return false; }

void FilePlayerPageView::arrange(bool animate) {
  if (!logic_) return;
  FilePlayerAppState& state = logic_->state();
  const bool pinned = state.panelPinned.value();
  const bool shown = state.showPanel.value();
  const int panel = panelWidth();
  const bool compact = isCompactFilePlayerLayout(width(), height());
  auto* stack = static_cast<QVBoxLayout*>(column_->layout());
  const int margin = compact ? 8 : 12;
  stack->setContentsMargins(margin, margin, margin, margin);
  stack->setSpacing(0);
  stack->setStretch(1, 1);
  // The gaps above and below the render area.
  toolbar_->setContentsMargins(0, 0, 0, compact ? 8 : 10);
  bottom_->setMinimumHeight(0);
  stack->setSpacing(compact ? 6 : 8);

  // Only a pinned, shown panel takes room from the column: with a 1200 px page and a 320 px panel
  // the column gets 880 px. A floating panel covers the column, which keeps the full width.
  const int columnWidth = pinned && shown ? width() - panel : width();
  column_->setGeometry(0, 0, std::max(columnWidth, 0), height());
  scrim_->setGeometry(rect());
  scrim_->setVisible(shown && !pinned);
  if (pinned) {
    // A slide still running would go on moving the panel after it is pinned, so it stops before
    // the panel is placed.
    slide_.stop();
    panelShown_ = shown ? 1.0 : 0.0;
    panel_->setGeometry(width() - panel, 0, panel, height());
    panel_->setVisible(shown);
  } else {
    // A hidden floating panel stays visible to Qt but sits just past the right edge, where the
    // page clips it; that lets it slide both ways.
    panel_->setVisible(true);
    const double target = shown ? 1.0 : 0.0;
    // The fraction is the part of the panel on screen. For a 1000 px page and a 300 px panel, 1
    // puts its left edge at 700, 0.5 at 850 and 0 at 1000.
    auto place = [this, panel](double fraction) {
      panel_->setGeometry(width() - int(std::lround(panel * fraction)), 0, panel, height());
    };
    if (animate && panelShown_ != target) {
      // Starts from where the panel is now, so a change of mind halfway does not make it jump:
      // hidden again at 0.6, it is at 0.3 when t is 0.5.
      const double from = panelShown_;
      slide_.start(this, kPanelSlide, QEasingCurve::Linear, [this, from, target, place](double t) {
        panelShown_ = from + (target - from) * t;
        place(panelShown_);
      });
    } else if (!slide_.isRunning()) {
      // Reached only with no slide running. During a slide, a resize or overlay refresh leaves the
      // position to the animation instead of jumping to its end.
      panelShown_ = target;
      place(panelShown_);
    }
  }
  // The raises run from low to high: panel over scrim, switching overlay over panel, full-screen
  // view over them all.
  panel_->raise();
  overlay_->setGeometry(rect());
  overlay_->raise();
  const int card = switchingCardWidth(width());
  // The wrapped text makes the height depend on the width, so the layout is asked for its height
  // at this width, with 104 as the least. A 280 by 104 card on an 800 by 600 page lands at 260,
  // 248.
  card_->setFixedSize(card, std::max(card_->layout()->totalHeightForWidth(card), 104));
  card_->move((width() - card) / 2, (height() - card_->height()) / 2);
  if (fullscreen_) {
    fullscreen_->setGeometry(rect());
    fullscreen_->raise();
  }
}

void FilePlayerPageView::refreshOverlay() {
  if (!logic_) return;
  const FilePlayerAppState& state = logic_->state();
  const QString& text = state.switchingPlaybackText.value();
  // The text is set before arrange() runs, because the card's height is measured from it.
  overlayText_->setText(text.isEmpty() ? shell::trKey("正在切换文件，请稍候...") : text);
  overlay_->setVisible(state.isSwitchingPlayback.value());
  arrange(false);
}

void FilePlayerPageView::refreshFullscreen() {
  pages::FullscreenController& controller = pages::FullscreenController::to();
  const bool full = controller.isFullscreen.value();
  // Acts only when the flag and the view disagree, so repeated calls neither build a second view
  // nor delete one twice.
  if (full && fullscreen_ == nullptr) {
    fullscreen_ = new pages::FullscreenVideoView(controller, this);
    fullscreen_->setGeometry(rect());
    fullscreen_->show();
    fullscreen_->raise();
    fullscreen_->setFocus();
  } else if (!full && fullscreen_ != nullptr) {
    // Deletion waits for the event loop, since this call may come from the view's own event
    // handling. The pointer is cleared at once so that arrange() no longer touches the view.
    fullscreen_->deleteLater();
    fullscreen_ = nullptr;
  }
  column_->setVisible(!full);
}

// The page.

FilePlayerAppPage::FilePlayerAppPage(QWidget* parent) : core::PageView(parent) {
  const shell::FileLaunchArgs launch = launchArguments();
  initialFile_ = launch.entryFile;
  // Keeps the entry file from being listed twice: entry a.mp4 with a.mp4 and b.mp4 leaves b.mp4.
  // The comparison is of exact text, so another spelling of the same path stays in.
  for (const QString& path : launch.playlist) {
    if (path != launch.entryFile) initialPlaylist_ << path;
  }
}

// Takes both values as given: no launch arguments are read and the entry file is not filtered out
// of the list.
FilePlayerAppPage::FilePlayerAppPage(QString initialFile, QStringList initialPlaylist, QWidget* parent)
    : core::PageView(parent), initialFile_(std::move(initialFile)), initialPlaylist_(std::move(initialPlaylist)) {}

FilePlayerAppLogic& FilePlayerAppPage::logic() {
  core::Locator& locator = core::Locator::global();
  // The key comes from the entry file, so pages opened with the same one share a controller.
  // initialFile_ must be final before the first call, or a later call would look under another
  // key.
  const std::string key = tag().toStdString();
  if (!locator.isRegistered<FilePlayerAppLogic>(key)) {
    locator.put<FilePlayerAppLogic>(std::make_shared<FilePlayerAppLogic>(initialFile_, initialPlaylist_), key, true);
  }
  return locator.find<FilePlayerAppLogic>(key);
}

QWidget* FilePlayerAppPage::buildLayout() {
  FilePlayerAppLogic& controller = logic();
  view_ = new FilePlayerPageView(controller, this);
  QPointer<FilePlayerAppLogic> self = &controller;
  auto ready = [self] {
    if (self) core::launch(self->onReady(), "file player ready");
  };
  // Both branches run onReady() later, not inside buildLayout(). The queued call has the view as
  // its context, so Qt drops it if the view is destroyed first.
  if (shell::StartupWindow* window = controller.needs().window) {
    window->afterNextFrame(ready);
  } else {
    QMetaObject::invokeMethod(view_, ready, Qt::QueuedConnection);
  }
  return view_;
}

// The factory uses the default constructor, so the entry file is read from the launch arguments
// when the page is made, not at registration.
void registerFilePlayerPage() {
  shell::setHomePage(QStringLiteral("FilePlayerAppPage"), [] { return new FilePlayerAppPage; });
}

}  // namespace file_player
