/*
 * Lays out the video panel and the device list inside one content widget by hand and keeps a
 * toggle button on the border between them. Clicks and handle drags change three observables,
 * whose listeners redo the geometry, the button's look and its position; a resize of the content
 * does the same through the event filter. The width in use is derived from the stored width and
 * the window's width each time. The stored values are written after a toggle click and at the end
 * of a handle drag, not during it.
 */
#include "pages/app_video_preview/views/app_video_preview_page.h"

#include <QEasingCurve>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/kv_store.h"
#include "core/language_follower.h"
#include "logging/kq_log.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/views/right/the_right.h"
#include "pages/app_video_preview/views/right_panel_width.h"
#include "pages/app_video_preview/views/the_lift.h"
#include "pages/app_video_preview/views/toolbar/live_toolbar_bottom.h"
#include "pages/app_video_preview/views/toolbar/live_toolbar_top.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_video_preview_page {

using namespace std::chrono_literals;
constexpr auto kToggleFrame = 16ms;
constexpr int kHandleLine = 2;
constexpr int kToggleFlex = 350;

// The strip along the device list's left edge: a resize cursor and a thin line.
class RightPanelHandle : public QWidget {
 public:
  // Keeps a reference to the page's flag, so the flag must outlive the handle's painting; the
  // page's listener requests the repaint when it changes.
  explicit RightPanelHandle(const core::Rx<bool>& resizing) : resizing_(resizing) {
    setObjectName(QStringLiteral("app_video_preview_right_panel_handle"));
    setCursor(Qt::SizeHorCursor);
    setFixedWidth(AppVideoPreviewPage::kHandleWidth);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const shell::AppThemeData theme = currentTheme();
    QColor line = colourOf(resizing_.value() ? theme.primary : theme.outline);
    line.setAlphaF(resizing_.value() ? 0.75f : 0.85f);
    painter.fillRect(QRect(0, 0, kHandleLine, height()), line);
  }

 private:
  const core::Rx<bool>& resizing_;
};

}  // namespace app_video_preview_page

using namespace app_video_preview_page;

AppVideoPreviewPage::AppVideoPreviewPage(engine::TextureSource* textures, QWidget* parent)
    : GetPageView(parent), textures_(textures) {
  setObjectName(QStringLiteral("appVideoPreviewPage"));
  if (const core::KvStore* box = settingsBox()) {
    _showRightPanel.set(box->getBool(kShowRightPanelKey).value_or(true));
    // -1 stands for no chosen width, so a missing key leads to the default width.
    _rightPanelWidth.set(box->getDouble(kRightPanelWidthKey).value_or(-1));
  }
}

AppVideoPreviewPage::~AppVideoPreviewPage() = default;

// Null when no controller is registered; the page then keeps its defaults and stores nothing.
core::KvStore* AppVideoPreviewPage::settingsBox() const {
  auto* controller = core::Locator::global().tryFind<AppVideoPreviewLogic>();
  return controller ? controller->services().settingsBox : nullptr;
}

QWidget* AppVideoPreviewPage::buildLayout() {
  content_ = new QWidget;
  // Lifts and panels are placed by hand, so the content's resize event has to trigger the layout.
  content_->installEventFilter(this);
  lift_ = new TheLift(controller(), textures_, content_);

  rightFrame_ = new QWidget(content_);
  rightFrame_->setObjectName(QStringLiteral("app_video_preview_right_panel"));
  auto* row = new QHBoxLayout(rightFrame_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  handle_ = new RightPanelHandle(_panelResizing);
  handle_->installEventFilter(this);
  row->addWidget(handle_);
  auto* placeholder = new QLabel;
  core::followLanguage(placeholder, [placeholder] { placeholder->setText(shell::trKey("设备列表")); });
  placeholder->setAlignment(Qt::AlignCenter);
  panel_ = placeholder;
  row->addWidget(placeholder, 1);

  toggle_ = new QToolButton(content_);
  toggle_->setObjectName(QStringLiteral("app_video_preview_right_panel_toggle"));
  toggle_->setFixedSize(kToggleWidth, kToggleHeight);
  toggle_->setCursor(Qt::PointingHandCursor);
  connect(toggle_, &QToolButton::clicked, this, [this] {
    _showRightPanel.set(!_showRightPanel.value());
    _persistPanelState();
  });

  // The arrow and tooltip depend on this flag, and so does the space left for the video panel, so
  // all are refreshed before the button starts to glide.
  _showRightPanel.listen(this, [this](bool) {
    styleToggle();
    relayout();
    moveToggle(true);
  });
  // During a handle drag the button jumps along with the border, as a glide would lag behind the
  // pointer; other width changes are animated.
  _rightPanelWidth.listen(this, [this](double) {
    relayout();
    moveToggle(!_panelResizing.value());
  });
  _panelResizing.listen(this, [this](bool) { handle_->update(); });
  core::followLanguage(toggle_, [this] { styleToggle(); });
  // `lift_` and `rightFrame_` are set by now, so neither setter calls `build` again from inside
  // the layout.
  setToolbarRows(buildLiveToolbarTop(controller()), buildLiveToolbarBottom(controller()));
  if (auto* devices = TheRight::create()) setRightPanel(devices);
  return content_;
}

void AppVideoPreviewPage::setRightPanel(QWidget* panel) {
  if (rightFrame_ == nullptr) build();
  // The QPointer is null if the old panel has already been destroyed elsewhere, which makes this
  // delete harmless.
  delete panel_.data();
  panel_ = panel;
  if (panel != nullptr) static_cast<QHBoxLayout*>(rightFrame_->layout())->addWidget(panel, 1);
}

void AppVideoPreviewPage::setToolbarRows(QWidget* top, QWidget* bottom) {
  if (lift_ == nullptr) build();
  lift_->setToolbarRows(top, bottom);
}

double AppVideoPreviewPage::windowWidth() const {
  const QWidget* top = window();
  return top != nullptr ? top->width() : width();
}

double AppVideoPreviewPage::effectiveRightPanelWidth() const {
  return right_panel_width::effectiveRightPanelWidth(_rightPanelWidth.value(), windowWidth());
}

// The panel lies on the right, so moving left widens it: at 300 wide a delta of -20 asks for 320,
// which is then clamped. Starting from the effective width lets the first drag begin at the
// default width instead of at -1.
void AppVideoPreviewPage::_updateRightPanelWidthByDelta(double delta, double windowWidth) {
  const double current = right_panel_width::effectiveRightPanelWidth(_rightPanelWidth.value(), windowWidth);
  _rightPanelWidth.set(right_panel_width::clampRightPanelWidth(current - delta, windowWidth));
}

void AppVideoPreviewPage::_persistPanelState() {
  core::KvStore* box = settingsBox();
  if (box == nullptr) return;
  bool stored = box->set(kShowRightPanelKey, core::KvValue(_showRightPanel.value()));
  // `stored` comes last in the condition, so the width is written even when the flag could not be.
  // An unchosen width is left out, which keeps the default in force.
  if (_rightPanelWidth.value() > 0) stored = box->set(kRightPanelWidthKey, core::KvValue(_rightPanelWidth.value())) && stored;
  if (!stored) KQLog::warn("live page panel state not stored");
}

void AppVideoPreviewPage::relayout() {
  if (content_ == nullptr) return;
  // The player scales its pictures by the window's pixel ratio.
  AppVideoPreviewLogic::sync().dpi = devicePixelRatioF();
  const int w = content_->width();
  const int h = content_->height();
  const int panel = _showRightPanel.value() ? static_cast<int>(effectiveRightPanelWidth()) : 0;
  // With a content width of 1200 and a panel of 300, the video panel gets 0 to 900 and the device
  // list starts at 900. The lower bound of 0 covers a content narrower than the panel.
  lift_->setGeometry(0, 0, std::max(0, w - panel), h);
  rightFrame_->setVisible(panel > 0);
  if (panel > 0) rightFrame_->setGeometry(w - panel, 0, panel, h);
  // The button overlaps both panels and must stay above them to be seen and clicked.
  toggle_->raise();
}

void AppVideoPreviewPage::moveToggle(bool animate) {
  if (content_ == nullptr) return;
  const int w = content_->width();
  const int fromRight = _showRightPanel.value() ? static_cast<int>(effectiveRightPanelWidth()) - kToggleInset : 0;
  // Content 1200 wide with a panel of 300: 1200 - 290 - 12 = 898, so the button spans the border
  // at 900. With the panel hidden it stands at 1188, flush with the right edge.
  const QPoint target(w - fromRight - kToggleWidth, (content_->height() - kToggleHeight) / 2);
  // An earlier glide would otherwise go on pulling the button towards its old target.
  toggleMove_.cancel();
  if (!animate || !toggle_->isVisible() || toggle_->pos() == target) {
    toggle_->move(target);
    return;
  }
  const QPoint start = toggle_->pos();
  const auto began = core::Clock::instance().monotonic();
  toggleMove_ = core::Clock::instance().repeating(kToggleFrame, toggle_, [this, start, target, began] {
    // Progress comes from the clock, not from counted frames, so late frames don't lengthen the
    // glide. Capped at 1, the last frame lands exactly on the target. Halfway through the time the
    // curve gives 0.875, so a move from 898 to 1188 has already covered most of its way.
    const double t = std::min(1.0, double((core::Clock::instance().monotonic() - began).count()) / kToggleMove.count());
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    toggle_->move(start + (target - start) * eased);
    if (t >= 1.0) toggleMove_.cancel();
  });
}

void AppVideoPreviewPage::styleToggle() {
  const bool shown = _showRightPanel.value();
  toggle_->setToolTip(shell::trKey(shown ? "隐藏设备列表" : "显示设备列表"));
  toggle_->setArrowType(shown ? Qt::RightArrow : Qt::LeftArrow);
}

bool AppVideoPreviewPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::Resize) {
    relayout();
    moveToggle(false);
  } else if (auto* mouse = watched == handle_ ? dynamic_cast<QMouseEvent*>(event) : nullptr) {
    // Only the handle's mouse events: the handle gets others too (a paint, a hover).
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton) break;
        // Global coordinates are needed because the handle moves with the border while it is
        // dragged.
        dragX_ = mouse->globalPosition().x();
        _panelResizing.set(true);
        return true;
      case QEvent::MouseMove:
        // A move without a left-button press on the handle goes on to the default handling.
        if (!_panelResizing.value()) break;
        _updateRightPanelWidthByDelta(mouse->globalPosition().x() - dragX_, windowWidth());
        // Each delta is applied to the width already changed by the last one, so the reference
        // point has to move along.
        dragX_ = mouse->globalPosition().x();
        return true;
      case QEvent::MouseButtonRelease:
        if (!_panelResizing.value()) break;
        // Cleared before storing, so the handle returns to its normal colour whether or not the
        // settings can be written.
        _panelResizing.set(false);
        _persistPanelState();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
