/*
 * Maps the way the picture is transported to an icon, a text and a colour role, then builds a
 * label from them. The mapping holds no theme colour and no translated text; both are resolved
 * when the label is built. The finished label follows nothing by itself, so a change of transport,
 * theme or language needs a new one.
 */
#include "live_extension/page/extension_transport_indicator.h"

#include <QLabel>

#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace live_extension {

TextureTransportLook textureTransportLook(LiveExtensionTextureTransport transport) {
  switch (transport) {
    case LiveExtensionTextureTransport::detecting:
      // Leaves the switch for the muted "loading" look at the end, which also serves a value
      // outside the enum.
      break;
    case LiveExtensionTextureTransport::d3d11Shared:
      return {ExtensionIcon::memory, shell::trNoop("D3D11共享纹理"), true, TransportColour::primary};
    case LiveExtensionTextureTransport::iosurfaceShared:
      // The text is shown as it stands, not used as a translation key, hence the false flag.
      return {ExtensionIcon::sharedSurface, "IOSurface", false, TransportColour::primary};
    case LiveExtensionTextureTransport::memfdShared:
      return {ExtensionIcon::memory, shell::trNoop("共享内存纹理"), true, TransportColour::primary};
    case LiveExtensionTextureTransport::pixelCopy:
      return {ExtensionIcon::copyAll, shell::trNoop("复制纹理数据"), true, TransportColour::accent};
  }
  return {ExtensionIcon::sync, shell::trNoop("加载中"), true, TransportColour::muted};
}

QString textureTransportText(LiveExtensionTextureTransport transport) {
  const TextureTransportLook look = textureTransportLook(transport);
  // The untranslated text is read as Latin-1, so it must keep to that character set; a key is
  // looked up at the time of the call.
  return look.translated ? shell::trKey(look.text) : QString::fromLatin1(look.text);
}

QColor textureTransportColour(TransportColour colour, const shell::AppThemeData& theme) {
  switch (colour) {
    case TransportColour::primary:
      return widgets::colourOf(theme.primary);
    case TransportColour::accent:
      return widgets::colourOf(theme.secondary);
    case TransportColour::muted:
      // Muted shares the final return with values outside the enum, so a colour is always
      // returned.
      break;
  }
  return widgets::colourOf(theme.onSurfaceVariant);
}

QWidget* buildTextureTransportIndicator(LiveExtensionTextureTransport transport, const shell::AppThemeData& theme,
                                        QWidget* parent) {
  const TextureTransportLook look = textureTransportLook(transport);
  auto* indicator = new QLabel(parent);
  indicator->setObjectName("extensionTextureTransport");
  indicator->setFixedSize(38, 38);
  indicator->setAlignment(Qt::AlignCenter);
  // The icon is drawn for the label's pixel ratio at this moment, so that it is sharp on a scaled
  // screen.
  indicator->setPixmap(
      extensionIcon(look.icon, textureTransportColour(look.colour, theme), 20, indicator->devicePixelRatioF()));
  const QString text = textureTransportText(transport);
  indicator->setToolTip(text);
  indicator->setAccessibleName(text);
  return indicator;
}

}  // namespace live_extension
