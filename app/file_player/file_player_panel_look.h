// The file panel's colours (the page is dark whatever the theme).
#pragma once

#include <QColor>

namespace file_player {

struct PanelLook {
  QColor panel{0x26, 0x26, 0x2A, 242};  // the highest surface container at 95 %
  QColor surface{0x1E, 0x1E, 0x22};
  QColor outline{0x44, 0x46, 0x4F};
  QColor text{0xE6, 0xE6, 0xEA};
  QColor muted{0xB0, 0xB2, 0xBA};          // on-surface-variant
  QColor dimmed{0xE6, 0xE6, 0xEA, 115};    // on-surface at 45 %
  QColor faint{0xE6, 0xE6, 0xEA, 89};      // on-surface at 35 %
  QColor primary{0x4C, 0x8D, 0xFF};
  QColor selected{0x2F, 0x4F, 0x86, 115};  // the primary container at 45 %
  QColor primaryTagFill{0x2F, 0x4F, 0x86, 166};
  QColor primaryTagLine{0x4C, 0x8D, 0xFF, 89};
  QColor onPrimary{0xD8, 0xE4, 0xFF};
  QColor error{0xF2, 0x6B, 0x6B};
  QColor boxFill{0x1E, 0x1E, 0x22, 184};   // the surface at 72 %
  QColor boxLine{0x44, 0x46, 0x4F, 179};   // the outline variant at 70 %
};

inline const PanelLook& panelLook() {
  static const PanelLook look;
  return look;
}

}  // namespace file_player
