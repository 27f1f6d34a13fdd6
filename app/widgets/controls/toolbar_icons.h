// The video panel toolbar's icons, drawn at any size in one colour: the row buttons'
// glyphs and the layout pictures, which place their cells from the compositor's
// layout table so a button shows the grid it switches to.
#pragma once

#include <QColor>
#include <QPixmap>

#include "player_binding/player_modes.h"

namespace widgets {

enum class ToolbarIcon {
  play,
  pause,
  playCircleOutline,
  stop,
  tag,
  tagOutline,
  title,
  titleOutline,
  brightnessSettings,
  helpOutline,
  screenShare,
  screenShareOutline,
  castConnected,
  layers,
  layersClear,
  addToQueue,
  monitor,
  close,
  fullscreen,
  saveOutline,
  chevronLeft,
  chevronRight,
};

QPixmap toolbarIcon(ToolbarIcon icon, const QColor& colour, int side, qreal devicePixelRatio = 1.0);
// The cells of `layout` as outlined boxes.
QPixmap layoutIcon(player_binding::LayoutMode layout, const QColor& colour, int side, qreal devicePixelRatio = 1.0);

}  // namespace widgets
