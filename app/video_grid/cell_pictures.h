// The pictures of the grid's cells, drawn with the painter: placeholders and the
// icons of the overlays and controls.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>

class QPainter;

namespace video_grid {

enum class Icon {
  play,
  pause,
  volumeOff,
  volumeUp,
  microphone,
  microphoneOff,
  recordDot,
  recordFilled,
  hd,
  speed,
  camera,
  fullScreen,
  refresh,
  timer,
  timerOff,
};

void drawIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& color);
void drawBlockedIcon(QPainter& painter, QPoint centre, int size);
void drawSwapIcon(QPainter& painter, QPoint centre, int size);
void drawVideoIcon(QPainter& painter, QPoint centre, int size, bool outline);
void drawNoCamera(QPainter& painter, const QRect& box);
void drawDisconnectedCamera(QPainter& painter, const QRect& box);

}  // namespace video_grid
