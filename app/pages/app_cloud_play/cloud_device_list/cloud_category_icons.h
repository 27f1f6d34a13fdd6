// The small outline icons of the cloud replay categories (1 infinity, 2 motion ring,
// 3 sparkle, 4 picture, anything else a video camera), drawn at a size and colour.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace pages::cloud_play {

QPixmap cloudCategoryPixmap(int category, const QColor& colour, int side);
QIcon cloudCategoryIcon(int category, const QColor& colour = QColor(0x66, 0x66, 0x66), int side = 16);

}  // namespace pages::cloud_play
