/*
 * Turns the available space, a playback speed, a theme colour or a seek bar value into what the
 * page uses; these are pure functions that share no state.
 */
#include "file_player/file_player_page_rules.h"

#include <algorithm>
#include <cmath>

namespace file_player {

int filePlayerPanelWidth(double availableWidth) {
  // Written as a negation so that NaN also gets 360 and does not reach the clamp.
  if (!(availableWidth > 0)) return 360;
  return int(std::clamp(availableWidth * 0.42, 260.0, 360.0));
}

bool isCompactFilePlayerLayout(double availableWidth, double availableHeight) {
  return availableWidth < 960 || availableHeight < 640;
}

int switchingCardWidth(double availableWidth) { return int(std::clamp(availableWidth - 48, 260.0, 320.0)); }

QString speedLabel(double speed) {
  QString text = QString::number(speed, 'g', 6);
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text + QLatin1Char('x');
}

double relativeLuminance(const QColor& colour) {
  auto channel = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QColor playerAccentColor(const QColor& primary) {
  const double lighter = relativeLuminance(primary) + 0.05;
  // The border lies at a luminance of about 0.337, since 0.387 squared is 0.15: pure blue, at
  // 0.0722, gets the fallback.
  return lighter * lighter <= 0.15 ? kFallbackAccent : primary;
}

// A value of -0.5 gives 0 here, where std::round would give -1.
int seekSecondsOf(double value) { return int(std::floor(value + 0.5)); }

}  // namespace file_player
