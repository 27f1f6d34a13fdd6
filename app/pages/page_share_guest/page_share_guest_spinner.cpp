#include "pages/page_share_guest/page_share_guest_spinner.h"

#include <QPainter>

namespace pages {

PageShareGuestSpinner::PageShareGuestSpinner(QColor colour, int side, QWidget* parent)
    : QWidget(parent), colour_(colour) {
  setFixedSize(side, side);
}

PageShareGuestSpinner::~PageShareGuestSpinner() { timer_.cancel(); }

void PageShareGuestSpinner::setSpinning(bool spinning) {
  if (spinning == isSpinning()) return;
  if (!spinning) {
    timer_.cancel();
    return;
  }
  timer_ = core::Clock::instance().repeating(std::chrono::milliseconds(50), this, [this] {
    angle_ = (angle_ + 30) % 360;
    update();
  });
}

void PageShareGuestSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal pen = std::max(2.0, width() / 9.0);
  painter.setPen(QPen(colour_, pen, Qt::SolidLine, Qt::RoundCap));
  const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
  painter.drawArc(ring, -angle_ * 16, 270 * 16);
}

}  // namespace pages
