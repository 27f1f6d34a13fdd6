// The device log dialog's icons, drawn at any size in one colour.
#pragma once

#include <QColor>
#include <QPixmap>

namespace widgets {

enum class LogIcon { checkCircle, error, barChart, arrowBack, close };

QPixmap logIcon(LogIcon icon, const QColor& colour, int side, qreal devicePixelRatio = 2.0);

}  // namespace widgets
