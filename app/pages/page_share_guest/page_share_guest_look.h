// The receiver page's colours, from the theme in effect when a view is built.
#pragma once

#include <QColor>
#include <QString>

namespace pages {

struct PageShareGuestLook {
  QColor accent;
  QColor onAccent;
  QColor text;
  QColor muted;
  QColor error;
  QColor card;
  QColor tint;  // boxes set off from the page: the notice, the guide
  QColor outline;

  static PageShareGuestLook current();
};

// A style sheet fragment for a label of `size` pixels in `colour`.
QString pageShareGuestTextStyle(int size, const QColor& colour, bool bold = false);

}  // namespace pages
