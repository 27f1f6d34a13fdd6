// The file panel's line icons, drawn at any size in one colour.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace file_player {

enum class PanelIcon {
  search,
  cross,
  pin,
  floating,
  sweep,
  list,
  folderClosed,
  folderOpen,
  drive,
  puzzle,
  chevronDown,
  chevronUp,
  more,
  dots,
  videoFile,
  picture,
  bin,
  binCross,
  arrowUp,
};

QPixmap panelIcon(PanelIcon icon, const QColor& colour, int side);
inline QIcon panelQIcon(PanelIcon icon, const QColor& colour, int side) { return QIcon(panelIcon(icon, colour, side)); }

}  // namespace file_player
