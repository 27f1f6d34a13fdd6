#include "pages/app_video_preview/views/control_bar_colors.h"

#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace control_bar_colors {

constexpr QRgb kGrey = 0xFF9E9E9E;

// `top` at `opacity` laid over the opaque `bottom`.
QColor blended(QColor top, double opacity, QColor bottom) {
  const auto mix = [opacity](int t, int b) { return static_cast<int>(t * opacity + b * (1.0 - opacity) + 0.5); };
  return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

}  // namespace control_bar_colors

using namespace control_bar_colors;

// The theme has no highest surface container: the surface stands for it.
QColor controlBarBackgroundColor(const shell::AppThemeData& theme) {
  if (theme.isDark()) return widgets::withOpacity(QColor::fromRgba(kGrey), 0.20);
  return blended(QColor::fromRgba(theme.primary), 0.04, QColor::fromRgba(theme.surface));
}

// The theme has no outline variant: the outline stands for it.
QColor controlBarBorderColor(const shell::AppThemeData& theme) {
  if (theme.isDark()) return widgets::withOpacity(Qt::white, 0.06);
  return widgets::withOpacity(QColor::fromRgba(theme.outline), 0.90);
}

}  // namespace pages
