/*
 * Filters the events of one widget and runs a small cycle on two timers: entering starts the wait,
 * its end shows the bubble, and a second timer may hide it. Leaving, pressing or hiding the widget
 * cancels both timers and hides the bubble. The bubble is a separate top-level label, made on
 * first use and kept for later showings.
 */
#include "widgets/controls/timed_tooltip.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "widgets/controls/material_colours.h"

namespace widgets {
namespace timed_tooltip {

constexpr int kPadding = 8;
constexpr int kRadius = 4;
constexpr QPoint kBelowPointer{0, 20};

}  // namespace timed_tooltip

using namespace timed_tooltip;

TooltipLook darkTooltipLook() {
  QColor background = kMaterialGrey800;
  background.setAlphaF(0.9f);
  return {Qt::white, background, 14};
}

TimedTooltip* TimedTooltip::attach(QWidget* widget, TooltipTiming timing, TooltipLook look) {
  return new TimedTooltip(widget, timing, std::move(look));
}

// The widget is the QObject parent, so it deletes this filter with itself and widget_ needs no
// null check.
TimedTooltip::TimedTooltip(QWidget* widget, TooltipTiming timing, TooltipLook look)
    : QObject(widget), widget_(widget), timing_(timing), look_(std::move(look)) {
  widget_->setAttribute(Qt::WA_Hover);
  widget_->installEventFilter(this);
}

QLabel* TimedTooltip::bubble() const { return bubble_ && bubble_->isVisible() ? bubble_.data() : nullptr; }

bool TimedTooltip::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_) return false;
  switch (event->type()) {
    case QEvent::ToolTip:
      // Consuming the event keeps Qt from opening a second tooltip; the other events pass on to
      // the widget.
      return true;  // ours, not Qt's
    case QEvent::Enter:
      // Cancels what an earlier visit left running, so a single wait is pending.
      hideBubble();
      if (!widget_->toolTip().isEmpty())
        wait_ = core::Clock::instance().singleShot(timing_.wait, this, [this] { showBubble(); });
      break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
      hideBubble();
      break;
    default:
      break;
  }
  return false;
}

// Reads the text again, since it may have been cleared or changed, or the widget hidden, during
// the wait.
void TimedTooltip::showBubble() {
  const QString text = widget_->toolTip();
  if (text.isEmpty() || !widget_->isVisible()) return;
  // The look is applied just here, once; later showings change only text, size and place.
  if (!bubble_) {
    bubble_ = new QLabel;
    bubble_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    bubble_->setAttribute(Qt::WA_TranslucentBackground);
    // Without this the new window could take the keyboard focus from the one the user works in.
    bubble_->setAttribute(Qt::WA_ShowWithoutActivating);
    bubble_->setTextFormat(Qt::PlainText);
    bubble_->setObjectName(QStringLiteral("timedTooltip"));
    QFont font = bubble_->font();
    font.setPixelSize(look_.pixelSize);
    bubble_->setFont(font);
    bubble_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: %4px; }")
                               .arg(look_.text.name(QColor::HexArgb), look_.background.name(QColor::HexArgb))
                               .arg(kRadius)
                               .arg(kPadding));
    // The bubble is a window of its own: it goes with the widget.
    connect(widget_, &QObject::destroyed, bubble_, &QObject::deleteLater);
  }
  bubble_->setText(text);
  bubble_->adjustSize();
  QPoint at = QCursor::pos() + kBelowPointer;
  if (const QScreen* screen = widget_->screen()) {
    const QRect area = screen->availableGeometry();
    // Centred on the pointer but kept on the screen: on a 1920 screen with the pointer at 1900, a
    // bubble 100 wide moves from 1850 to 1819. The inner max keeps the bounds in order when the
    // bubble is wider than the screen.
    at.setX(std::clamp(at.x() - bubble_->width() / 2, area.left(), std::max(area.left(), area.right() - bubble_->width())));
    // Without room below, the bubble goes above the pointer, kPadding away from it.
    if (at.y() + bubble_->height() > area.bottom()) at.setY(QCursor::pos().y() - bubble_->height() - kPadding);
  }
  bubble_->move(at);
  bubble_->show();
  if (timing_.show) shown_ = core::Clock::instance().singleShot(*timing_.show, this, [this] { hideBubble(); });
}

void TimedTooltip::hideBubble() {
  wait_.cancel();
  shown_.cancel();
  if (bubble_) bubble_->hide();
}

}  // namespace widgets
