/*
 * Draws a busy ring whose arc is moved by a repeating timer, with no input from outside.
 */
#include "pages/app_video_preview/views/right/progress_ring.h"

#include <QPainter>

namespace pages {

ProgressRing::ProgressRing(int side, int stroke, QColor indicator, QColor track, QWidget* parent)
    : QWidget(parent), stroke_(stroke), indicator_(indicator), track_(track) {
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_ = core::Clock::instance().repeating(std::chrono::milliseconds(50), this, [this] {
    // 36 steps of 10° every 50 ms make one turn in 1.8 seconds.
    step_ = (step_ + 1) % 36;
    update();
  });
}

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal half = stroke_ / 2.0;
  const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
  if (track_.alpha() > 0) {
    painter.setPen(QPen(track_, stroke_));
    painter.drawEllipse(box);
  }
  painter.setPen(QPen(indicator_, stroke_, Qt::SolidLine, Qt::RoundCap));
  // Qt counts sixteenths of a degree, anticlockwise from three o'clock; step 9 starts at 0° and
  // runs 100° clockwise.
  painter.drawArc(box, (90 - step_ * 10) * 16, -100 * 16);
}

}  // namespace pages
