// The tab strip's icons, drawn as outlines.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace pages {

enum class TabIcon { videoCamera, videoSettings, cloudDownload, videoCollection, search };

void drawTabIcon(QPainter& painter, TabIcon icon, const QRectF& box, QColor colour);

}  // namespace pages
