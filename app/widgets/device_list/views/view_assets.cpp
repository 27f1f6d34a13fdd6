/*
 * Gives the widgets their theme, pictures, tinted icons and icon fonts. The theme helpers look up
 * the registered AppThemeController at each call and do without it when there is none. Pictures
 * are resolved to Qt resource paths and loaded on request, while font families are kept in a
 * static map after their first use.
 */
#include "widgets/device_list/views/view_assets.h"

#include <QFontDatabase>
#include <QPainter>
#include <QWidget>
#include <array>
#include <map>

#include "core/service_locator.h"
#include "shell/brand/app_theme_controller.h"

namespace widgets {
namespace view_assets {
namespace {

// Indexed by the value of PanelIcon, so the order here must match that enum.
constexpr std::array<std::string_view, 8> kPanelIconMasks{
    "icons/mask_search.png",        "icons/mask_clear.png", "icons/mask_refresh.png",  "icons/mask_devices.png",
    "icons/mask_all_inclusive.png", "icons/mask_wifi.png",  "icons/mask_wifi_off.png", "icons/mask_device_unknown.png",
};

// Registers the font file on first use and returns the family name Qt reports for it, which may
// differ from the file name. If loading fails, the requested name is returned instead.
QString loadedFamily(std::string_view family) {
  static std::map<std::string, QString, std::less<>> loaded;
  if (const auto found = loaded.find(family); found != loaded.end()) return found->second;
  const QString path =
      QStringLiteral(":/fonts/") + QString::fromUtf8(family.data(), qsizetype(family.size())) + QStringLiteral(".ttf");
  const int id = QFontDatabase::addApplicationFont(path);
  const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
  const QString name =
      families.isEmpty() ? QString::fromUtf8(family.data(), qsizetype(family.size())) : families.front();
  // A failed load is remembered too, so the file is not tried again.
  loaded.emplace(std::string(family), name);
  return name;
}

}  // namespace
}  // namespace view_assets

using namespace view_assets;

shell::AppThemeData currentTheme() {
  if (auto* controller = core::tryFind<shell::AppThemeController>()) return controller->currentTheme();
  return shell::AppTheme::light(shell::AppTheme::kAppColor);
}

void followTheme(QWidget* widget) {
  if (auto* controller = core::tryFind<shell::AppThemeController>()) {
    // The widget is the context object, so Qt drops the connection when it is destroyed and the
    // lambda does not run with a dead pointer. Without a controller at the time of the call,
    // nothing is connected.
    QObject::connect(controller, &shell::AppThemeController::updated, widget, [widget] { widget->update(); });
  }
}

void rebuildOnThemeChange(QWidget* widget, std::function<void()> rebuild) {
  if (auto* controller = core::tryFind<shell::AppThemeController>())
    QObject::connect(controller, &shell::AppThemeController::updated, widget, std::move(rebuild));
}

QString assetResourcePath(std::string_view assetPath) {
  return QStringLiteral(":/") + QString::fromUtf8(assetPath.data(), qsizetype(assetPath.size()));
}

QPixmap assetPixmap(std::string_view assetPath) { return QPixmap(assetResourcePath(assetPath)); }

QPixmap panelIcon(PanelIcon icon, const QColor& colour, int side, qreal devicePixelRatio) {
  const QPixmap mask = assetPixmap(kPanelIconMasks[static_cast<size_t>(icon)]);
  // Drawn in real pixels: side 20 at a ratio of 1.5 gives a 30 by 30 pixmap that still measures 20
  // in layout units.
  const int pixels = qRound(side * devicePixelRatio);
  QPixmap tinted(pixels, pixels);
  tinted.fill(Qt::transparent);
  QPainter painter(&tinted);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(tinted.rect(), mask);
  // SourceIn keeps the alpha already painted and replaces the colour, so the mask's shape, soft
  // edges included, takes on the requested colour.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(tinted.rect(), colour);
  painter.end();
  // Set after painting, because the ratio would otherwise scale the painter's coordinates.
  tinted.setDevicePixelRatio(devicePixelRatio);
  return tinted;
}

QFont iconFont(std::string_view family, int pixelSize) {
  QFont font(loadedFamily(family));
  font.setPixelSize(pixelSize);
  // Stops Qt from taking a glyph the icon font lacks from some other font.
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

}  // namespace widgets
