// The small glyphs of recording kinds on the playback tabs, drawn as outlines at a size
// and colour: the cloud tab's categories and the device-recording tab's record types
// pick theirs from this one set.
#pragma once

#include <QColor>
#include <QPixmap>

namespace pages {

enum class RecordGlyph {
  videoCamera,
  infinity,
  motionRing,
  sparkle,
  picture,
  motionPhoto,
  person,
  fire,
  warning,
  frameCorners,
  clock,
  parking,
  opposedArrows,
  briefcase,
  car,
  parcel,
  electricBike,
  timeLapse,
  alertBell,
  equaliser,
  child,
  thermometer,
  paw,
  recordDot,
};

QPixmap recordGlyphPixmap(RecordGlyph glyph, const QColor& colour, int side);

}  // namespace pages
