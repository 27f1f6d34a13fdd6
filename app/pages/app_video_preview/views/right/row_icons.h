// The small icons of the live page's device list, drawn with the painter: what the
// grid's own pictures have is taken from there, the rest is drawn here.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace pages {

enum class RowIcon {
  copy,
  playCircle,
  stopCircle,
  play,
  stop,
  speakerOn,
  speakerOff,
  microphone,
  microphoneOff,
  hd,
  checkCircle,
  picture,
  moreVertical,
  arrowDropDown,
  arrowDropUp,
  dragHandle,
  videoCamera,
  videoCameraOff,
  hourglass,
  save,
  keyboard,
  settings,
  cameraControl,
  chevronRight,
  expandMore,
  expandLess,
};

QPixmap rowIconPixmap(RowIcon icon, const QColor& colour, int side, qreal devicePixelRatio = 1.0);
QIcon rowIcon(RowIcon icon, const QColor& colour, int side);

}  // namespace pages
