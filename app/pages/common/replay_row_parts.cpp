#include "pages/common/replay_row_parts.h"

#include <QPainter>

#include "widgets/device_list/views/view_assets.h"

namespace pages::replay_row {

void RowCard::paintEvent(QPaintEvent*) {
  const auto theme = widgets::currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1 - (selected_ ? 3 : 1));
  const int depth = selected_ ? 4 : 1;
  painter.setPen(Qt::NoPen);
  for (int i = depth; i > 0; --i) {
    painter.setBrush(QColor(0, 0, 0, 12));
    painter.drawRoundedRect(box.translated(0, i * 0.6), 8, 8);
  }
  painter.setBrush(widgets::colourOf(theme.cardColor));
  painter.setPen(selected_ ? QPen(widgets::colourOf(theme.primary), 2) : Qt::NoPen);
  painter.drawRoundedRect(box, 8, 8);
}

void AvatarDisc::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(online_ ? kOnline : kGrey);
  painter.drawEllipse(QRectF(0, 0, kAvatar, kAvatar));
}

void ColourDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, 1.5));
  painter.setBrush(colour_);
  painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
}

}  // namespace pages::replay_row
