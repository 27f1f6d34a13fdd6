#include "pages/page_share_guest/page_share_guest_look.h"

#include "pages/chrome/theme_access.h"

namespace pages {

PageShareGuestLook PageShareGuestLook::current() {
  const shell::AppThemeData theme = currentTheme();
  PageShareGuestLook look;
  look.accent = colourOf(theme.primary);
  look.onAccent = colourOf(theme.onPrimary);
  look.text = colourOf(theme.onSurface);
  look.muted = colourOf(theme.onSurfaceVariant);
  look.error = colourOf(theme.error);
  look.card = colourOf(theme.cardColor);
  look.outline = colourOf(theme.outline);
  QColor tint = look.accent;
  tint.setAlpha(theme.isDark() ? 46 : 26);
  look.tint = tint;
  return look;
}

QString pageShareGuestTextStyle(int size, const QColor& colour, bool bold) {
  return QStringLiteral("font-size: %1px; color: %2;%3")
      .arg(size)
      .arg(colour.name(QColor::HexArgb))
      .arg(bold ? QStringLiteral(" font-weight: 600;") : QString());
}

}  // namespace pages
