/*
 * Maps a replay category number to one of the shared record glyphs, as a pixmap or as an icon
 * holding that pixmap.
 */
#include "pages/app_cloud_play/cloud_device_list/cloud_category_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "pages/common/record_glyphs.h"

namespace pages::cloud_play {

QPixmap cloudCategoryPixmap(int category, const QColor& colour, int side) {
  switch (category) {
    case 1: return recordGlyphPixmap(RecordGlyph::infinity, colour, side);
    case 2: return recordGlyphPixmap(RecordGlyph::motionRing, colour, side);
    case 3: return recordGlyphPixmap(RecordGlyph::sparkle, colour, side);
    case 4: return recordGlyphPixmap(RecordGlyph::picture, colour, side);
    // Zero, negative numbers and numbers above 4 end here, so an unknown category still gets a
    // picture.
    default: return recordGlyphPixmap(RecordGlyph::videoCamera, colour, side);
  }
}

QIcon cloudCategoryIcon(int category, const QColor& colour, int side) {
  return QIcon(cloudCategoryPixmap(category, colour, side));
}

}  // namespace pages::cloud_play
