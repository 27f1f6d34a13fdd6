// The layout toolbar's last item: how the composed picture reaches this window, as an
// icon whose text is both its tooltip and its accessible name.
#pragma once

#include <QString>
#include <QWidget>

#include "live_extension/link/live_extension_texture_transport.h"
#include "shell/brand/app_theme.h"
#include "live_extension/page/extension_toolbar_icons.h"

namespace live_extension {

enum class TransportColour { muted, primary, accent };

struct TextureTransportLook {
  ExtensionIcon icon;
  const char* text;
  bool translated;  // false for the product name "IOSurface"
  TransportColour colour;
};

TextureTransportLook textureTransportLook(LiveExtensionTextureTransport transport);
// The look's text as shown.
QString textureTransportText(LiveExtensionTextureTransport transport);
// The muted text colour, the primary colour or the accent (the theme's secondary).
QColor textureTransportColour(TransportColour colour, const shell::AppThemeData& theme);

// A 20-pixel icon in a 38 × 38 box; no action.
QWidget* buildTextureTransportIndicator(LiveExtensionTextureTransport transport, const shell::AppThemeData& theme,
                                        QWidget* parent);

}  // namespace live_extension
