// The plan pages' icons: glyphs of the settings icon font "DoorbellSetIcons" and the
// plan list's empty picture.
#pragma once

#include <QColor>

class QLabel;

namespace pages::plans {

inline constexpr int kClockGlyph = 59393;  // work-mode plans, the deletion question

// A label showing glyph `codePoint` `pixelSize` high in `colour`.
QLabel* planIcon(int codePoint, int pixelSize, const QColor& colour);
// "icons/brezal_setting_no_listplan.png" scaled into `width` × `height`.
QLabel* noPlanPicture(int width, int height);

}  // namespace pages::plans
