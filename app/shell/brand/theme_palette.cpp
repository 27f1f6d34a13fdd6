#include "shell/brand/theme_palette.h"

#include <QColor>

#include "shell/brand/color_math.h"

namespace shell {
namespace {

QColor qcolor(uint32_t argb) { return QColor::fromRgba(argb); }

}  // namespace

QPalette paletteOf(const AppThemeData& t) {
  QPalette p;
  const QColor onSurfaceMuted = qcolor(withAlpha(t.onSurface, 0x61));  // 38%: disabled texts
  p.setColor(QPalette::Window, qcolor(t.scaffoldBackground));
  p.setColor(QPalette::WindowText, qcolor(t.onSurface));
  p.setColor(QPalette::Base, qcolor(t.surface));
  p.setColor(QPalette::AlternateBase, qcolor(t.surfaceVariant));
  p.setColor(QPalette::Text, qcolor(t.onSurface));
  p.setColor(QPalette::PlaceholderText, qcolor(t.onSurfaceVariant));
  p.setColor(QPalette::Button, qcolor(t.cardColor));
  p.setColor(QPalette::ButtonText, qcolor(t.onSurface));
  p.setColor(QPalette::BrightText, qcolor(t.error));
  p.setColor(QPalette::Highlight, qcolor(t.primary));
  p.setColor(QPalette::HighlightedText, qcolor(t.onPrimary));
  p.setColor(QPalette::Link, qcolor(t.primary));
  p.setColor(QPalette::LinkVisited, qcolor(t.primarySwatch.shade(700)));
  p.setColor(QPalette::ToolTipBase, qcolor(t.dialogBackground));
  p.setColor(QPalette::ToolTipText, qcolor(t.onSurface));
  p.setColor(QPalette::Light, qcolor(t.surface));
  p.setColor(QPalette::Midlight, qcolor(t.surfaceVariant));
  p.setColor(QPalette::Mid, qcolor(t.outline));
  p.setColor(QPalette::Dark, qcolor(t.onSurfaceVariant));
  p.setColor(QPalette::Shadow, QColor(0, 0, 0, 0x40));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, onSurfaceMuted);
  }
  return p;
}

}  // namespace shell
