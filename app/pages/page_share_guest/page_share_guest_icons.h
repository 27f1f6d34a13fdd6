// The receiver page's glyphs, drawn at any size in one colour on the shared 24-unit grid.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace pages {

enum class PageShareGuestIcon {
  back,
  linkOff,
  radar,
  refresh,
  key,
  login,
  paste,
  lock,
  cast,
  castConnected,
  history,
  person,
  hearing,
  mic,
  info,
  eye,
  eyeOff,
  password,
};

QPixmap pageShareGuestPixmap(PageShareGuestIcon icon, const QColor& colour, int side, qreal devicePixelRatio = 2.0);
QIcon pageShareGuestIcon(PageShareGuestIcon icon, const QColor& colour, int side = 20);

}  // namespace pages
