/*
 * Slides one item's file list over the device list and darkens what lies beneath, with both
 * widgets driven by the shared fields in ReplayPanelFields. A drag on the header writes
 * panelDragging and panelRight; the listeners set up in the panel's constructor then run place(),
 * which reads the fields back and either moves the panel at once or starts a slide. Closing goes
 * through fields_.close with a width, whether it comes from the collapse button, the end of a drag
 * or a click on the dimming. ReplayPanelDimming registers no listener itself, so refresh() has to
 * be called when a field or the parent's width changes.
 */
#include "pages/common/replay_slide_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/language_follower.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/home/tab_icons.h"
#include "translations/tr.h"
#include "pages/common/replay_device_list_rules.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

ReplayPanelDimming::ReplayPanelDimming(ReplayPanelFields fields, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)) {
  refresh();
}

void ReplayPanelDimming::refresh() {
  const double span = parentWidget() ? parentWidget()->width() : width();
  const bool shown = fields_.showFileListPanel.value();
  opacity_ = shown ? replay_list::panelDimmingOpacity(fields_.panelRight.value(), span) : 0;
  setVisible(shown);
  // At this opacity or below the layer lets the mouse through, so a panel dragged fully out leaves
  // the list beneath clickable while the layer is still shown. mouseReleaseEvent() tests the same
  // limit.
  setAttribute(Qt::WA_TransparentForMouseEvents, opacity_ <= 0.001);
  update();
}

void ReplayPanelDimming::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // An opacity of 0.22 becomes an alpha of round(56.1) = 56 out of 255.
  painter.fillRect(rect(), QColor(0, 0, 0, int(std::round(opacity_ * 255))));
}

void ReplayPanelDimming::mouseReleaseEvent(QMouseEvent*) {
  if (opacity_ > 0.001) fields_.close(width());
}

ReplaySlidePanel::ReplaySlidePanel(ReplayPanelFields fields, const QString& prefix, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), layout_(new QVBoxLayout(this)), header_(new QWidget(this)),
      title_(new QLabel(header_)), collapse_(new QToolButton(header_)) {
  setObjectName(prefix + QStringLiteral("FileListPanel"));
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  header_->setObjectName(prefix + QStringLiteral("FileListTitleLine"));
  header_->setFixedHeight(35);
  // Mouse events that the two labels leave unhandled reach the header as well, so a drag can start
  // on the icon or the title, while the button keeps its own clicks.
  header_->installEventFilter(this);
  auto* line = new QHBoxLayout(header_);
  line->setContentsMargins(10, 0, 4, 0);
  line->setSpacing(6);
  auto* icon = new QLabel(header_);
  {
    QPixmap pixmap(36, 36);
    // 36 pixels at a ratio of 2 make the 18 x 18 logical square drawn below; the ratio must be set
    // before the painter opens.
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawTabIcon(painter, TabIcon::videoCollection, QRectF(0, 0, 18, 18),
                widgets::colourOf(widgets::currentTheme().primary));
    icon->setPixmap(pixmap);
  }
  line->addWidget(icon);
  title_->setObjectName(prefix + QStringLiteral("FileListTitle"));
  QFont font = title_->font();
  font.setPixelSize(14);
  font.setWeight(QFont::DemiBold);
  title_->setFont(font);
  // Ignored keeps a long title from widening the line and pushing the button out.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(title_, 1);
  collapse_->setObjectName(prefix + QStringLiteral("FileListCollapse"));
  collapse_->setAutoRaise(true);
  collapse_->setFixedSize(28, 28);
  collapse_->setIcon(rowIcon(RowIcon::chevronRight, widgets::colourOf(widgets::currentTheme().onSurface), 18));
  connect(collapse_, &QToolButton::clicked, this, [this] { fields_.close(paneWidth()); });
  line->addWidget(collapse_);
  layout_->addWidget(header_);
  core::followLanguage(collapse_, [collapse = collapse_] { collapse->setToolTip(shell::trKey("收起")); });
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(24);
  shadow->setOffset(-2, 0);
  shadow->setColor(QColor(0, 0, 0, 110));
  setGraphicsEffect(shadow);
  // Takes and drops whatever value each field passes, because place() reads all of them itself.
  const auto again = [this](auto&&...) { place(); };
  fields_.showFileListPanel.listen(this, again);
  fields_.panelDevice.listen(this, again);
  fields_.panelRight.listen(this, again);
}

void ReplaySlidePanel::setTitle(const QString& text) {
  // The cut uses the width at the time of the call, at least 40 pixels, so setTitle() has to run
  // again after the line's width changes.
  title_->setText(title_->fontMetrics().elidedText(text, Qt::ElideRight, std::max(40, title_->width())));
  title_->setToolTip(text);
}

double ReplaySlidePanel::paneWidth() const { return parentWidget() ? parentWidget()->width() : width(); }

void ReplaySlidePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), widgets::colourOf(widgets::currentTheme().cardColor));
}

void ReplaySlidePanel::place() {
  const bool shown = fields_.showFileListPanel.value();
  const auto& device = fields_.panelDevice.value();
  // A device that is still set keeps the panel present after showFileListPanel turns false, which
  // leaves room for the slide out. Resetting shownRight_ to -1 makes the next opening take its
  // first position at once.
  if (!shown && !device) {
    hide();
    wasShown_ = false;
    slide_.stop();
    shownRight_ = -1;
    return;
  }
  QWidget* pane = parentWidget();
  if (!pane) return;
  const double width = pane->width();
  const bool opened = shown && !wasShown_;
  wasShown_ = shown;
  // Each opening rebuilds the content, even for the same device. Devices are compared by pointer,
  // not by what they hold. Both marks are stored before refreshContent(), so a place() reached
  // from inside it does not rebuild again.
  if (opened || device != shownDevice_) {
    shownDevice_ = device;
    refreshContent(true);
  }
  const double target = std::clamp(fields_.panelRight.value(), 0.0, width);
  resize(pane->width(), pane->height());
  show();
  raise();
  // A negative shownRight_ means no position yet, which the clamped target can never be. During a
  // drag a running slide is stopped first, or it would pull the panel away from the pointer.
  if (shownRight_ < 0 || fields_.panelDragging.value()) {
    slide_.stop();
    shownRight_ = target;
    move(int(target), 0);
    return;
  }
  slideTo(target);
}

void ReplaySlidePanel::slideTo(double target) {
  if (std::abs(target - shownRight_) < 0.5 && !slide_.isRunning()) return;
  // Starts from the real position, since shownRight_ already holds the target while a slide runs.
  // From 400 to 0, an eased value of 0.75 puts the panel at 100.
  const double from = pos().x();
  shownRight_ = target;
  slide_.start(this, kSlide, QEasingCurve::OutCubic, [this, from, target](double eased) {
    move(int(std::round(from + (target - from) * eased)), 0);
  });
}

bool ReplaySlidePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != header_) return QWidget::eventFilter(watched, event);
  auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (!mouse) return QWidget::eventFilter(watched, event);
  // Global, because the header moves with the panel and a local x would shift with it.
  const double x = mouse->globalPosition().x();
  const int64_t now = core::Clock::instance().monotonicMs();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) break;
      fields_.panelDragging.set(true);
      dragLastX_ = x;
      dragLastMs_ = now;
      dragSpeed_ = 0;
      return true;
    case QEvent::MouseMove: {
      if (!fields_.panelDragging.value()) break;
      const double width = paneWidth();
      const double dx = x - dragLastX_;
      // At least 1 ms, so two events in the same millisecond do not divide by zero. A move of 12
      // px in 16 ms gives 750 px/s; rightward is positive.
      const int64_t dt = std::max<int64_t>(1, now - dragLastMs_);
      dragSpeed_ = dx * 1000.0 / double(dt);
      dragLastX_ = x;
      dragLastMs_ = now;
      fields_.panelRight.set(std::clamp(fields_.panelRight.value() + dx, 0.0, width));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!fields_.panelDragging.value()) break;
      // Cleared before panelRight changes, so that place() slides the panel back instead of
      // jumping.
      fields_.panelDragging.set(false);
      // A pointer that rested before letting go flings nothing.
      const double speed = now - dragLastMs_ > 100 ? 0.0 : dragSpeed_;
      const double width = paneWidth();
      if (replay_list::panelDragCloses(fields_.panelRight.value(), width, speed))
        fields_.close(width);
      else
        fields_.panelRight.set(0.0);
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
