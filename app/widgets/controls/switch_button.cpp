/*
 * Paints the switch from the checked flag and turns a click into a request, so the picture moves
 * only after setChecked.
 */
#include "widgets/controls/switch_button.h"

#include <QPainter>

namespace widgets {

SwitchButton::SwitchButton(QColor onColour, QWidget* parent) : QAbstractButton(parent), onColour_(onColour) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

// QAbstractButton calls this on a click; as it leaves the flag alone, isChecked() still gives the
// old state.
void SwitchButton::nextCheckState() {
  // The state changes only when the owner confirms it.
  emit switchRequested(!isChecked());
}

void SwitchButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.45);
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isChecked() ? onColour_ : QColor(0xC9, 0xCD, 0xD4));
  painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  const double knob = track.height() - 4;
  // At 44 x 24 the knob is 18 wide and starts at x 3 when off, 23 when on.
  const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

}  // namespace widgets
