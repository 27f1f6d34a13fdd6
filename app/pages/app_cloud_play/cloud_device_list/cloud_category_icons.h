// The small icons of the cloud tab, drawn at a size and colour: the replay categories
// (1 infinity, 2 motion ring, 3 sparkle, 4 picture, anything else a video camera), the
// date row's pin (outlined or filled) and calendar.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include "pages/common/replay_date_icons.h"

namespace pages::cloud_play {

QPixmap cloudCategoryPixmap(int category, const QColor& colour, int side);
QIcon cloudCategoryIcon(int category, const QColor& colour = QColor(0x66, 0x66, 0x66), int side = 16);
inline QIcon cloudPinIcon(bool filled, const QColor& colour, int side) { return datePinIcon(filled, colour, side); }
inline QPixmap cloudCalendarPixmap(const QColor& colour, int side) { return dateCalendarPixmap(colour, side); }

}  // namespace pages::cloud_play
