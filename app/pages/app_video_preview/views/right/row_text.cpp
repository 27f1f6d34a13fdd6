/*
 * Makes the labels of the rows, measures text for them and wraps a label so that it can scroll.
 */
#include "pages/app_video_preview/views/right/row_text.h"

#include <QApplication>
#include <QFontMetrics>

namespace pages {

QLabel* rowLabel(const QString& text, int pixelSize, const QColor& colour, bool bold, bool medium) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  // Has to follow setBold, which sets the weight itself and would undo the medium one.
  if (medium && !bold) font.setWeight(QFont::Medium);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  // Keeps names that contain markup from being rendered as rich text.
  label->setTextFormat(Qt::PlainText);
  return label;
}

int textWidth(const QString& text, int pixelSize) {
  QFont font = QApplication::font();
  font.setPixelSize(pixelSize);
  return QFontMetrics(font).horizontalAdvance(text);
}

QWidget* scrolling(QLabel* label, video_grid::MarqueeWidget::Timing timing) {
  auto* marquee = new video_grid::MarqueeWidget(label, timing);
  // The height is read once, so the label needs its final font before this call.
  marquee->setFixedHeight(label->sizeHint().height());
  marquee->setMinimumWidth(0);
  marquee->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return marquee;
}

}  // namespace pages
