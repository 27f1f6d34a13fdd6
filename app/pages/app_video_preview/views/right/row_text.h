// Text pieces of the device-list rows: a one-line label at a pixel size and colour, its
// width at a pixel size, and a label that scrolls when it is too long.
#pragma once

#include <QColor>
#include <QLabel>

#include "video_grid/marquee_widget.h"

namespace pages {

QLabel* rowLabel(const QString& text, int pixelSize, const QColor& colour, bool bold = false, bool medium = false);
int textWidth(const QString& text, int pixelSize);
// `label` inside a marquee as high as the label.
QWidget* scrolling(QLabel* label, video_grid::MarqueeWidget::Timing timing);

}  // namespace pages
