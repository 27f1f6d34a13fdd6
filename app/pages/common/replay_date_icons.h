// The date row's icons of the playback tabs' device lists: the pin (outlined while the
// calendar floats, filled while it is docked) and the calendar.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace pages {

QIcon datePinIcon(bool filled, const QColor& colour, int side);
QPixmap dateCalendarPixmap(const QColor& colour, int side);

}  // namespace pages
