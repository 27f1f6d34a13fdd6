#include "widgets/device_list/views/device_network_mode_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

#include "core/language_follower.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace widgets {
namespace device_network_mode_icon {
namespace {

constexpr int kBarWidth = 2;
constexpr int kBarGap = 2;
constexpr qreal kBarRadius = 2;
constexpr std::array<int, 4> kBarHeights{4, 6, 8, 11};
constexpr double kLitOpacity = 0.54;
constexpr double kUnlitOpacity = 0.12;
constexpr double kDisabledOpacity = 0.38;

QString tooltipOf(NetworkMode mode) {
  switch (mode) {
    case NetworkMode::wifi:
      return QStringLiteral("Wi-Fi");
    case NetworkMode::wired:
      return shell::trKey("有线");
    case NetworkMode::sim:
      return QStringLiteral("4G");
    case NetworkMode::unknown:
      return shell::trKey("未知");
  }
  return {};
}

}  // namespace
}  // namespace device_network_mode_icon

using namespace device_network_mode_icon;

DeviceNetworkModeIcon::DeviceNetworkModeIcon(std::shared_ptr<model::DeviceModel> model, Options options,
                                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)), options_(options) {
  const auto changed = [this](const auto&) { rebuild(); };
  model::DeviceModel& m = *model_;
  m.connectState.listen(this, changed);
  m.onLineStatus.listen(this, changed);
  m.externwifi.listen(this, changed);
  m.wifiSign.listen(this, changed);
  m.currentWifiMode.listen(this, changed);
  m.simCardSignalStrength.listen(this, changed);
  m.simCardOperator.listen(this, changed);
  m.isSupportSIMCard.listen(this, changed);
  m.nvrNetType.listen(this, changed);
  m.nvrSignal.listen(this, changed);
  followTheme(this);
  core::followLanguage(this, [this] {
    if (const std::optional<NetworkMode> mode = shownMode()) setToolTip(tooltipOf(*mode));
  });
  rebuild();
}

std::optional<NetworkMode> DeviceNetworkModeIcon::shownMode() const {
  if (options_.hideWhenOffline && !isReachable(*model_)) return std::nullopt;
  const NetworkMode mode = networkModeOf(*model_, options_.isNvrHost);
  if (mode == NetworkMode::unknown && !options_.showUnknown) return std::nullopt;
  return mode;
}

void DeviceNetworkModeIcon::rebuild() {
  const std::optional<NetworkMode> mode = shownMode();
  if (!mode) {
    setFixedSize(0, 0);
    setToolTip({});
  } else {
    setFixedSize(options_.size + options_.margin.left() + options_.margin.right(),
                 options_.size + options_.margin.top() + options_.margin.bottom());
    setToolTip(tooltipOf(*mode));
  }
  update();
}

void DeviceNetworkModeIcon::paintEvent(QPaintEvent*) {
  const std::optional<NetworkMode> mode = shownMode();
  if (!mode) return;
  const shell::AppThemeData theme = currentTheme();
  const bool dark = theme.isDark();
  const QRect square(options_.margin.left(), options_.margin.top(), options_.size, options_.size);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  switch (*mode) {
    case NetworkMode::wifi: {
      const std::string path = "icons/shouye_wifi_" + std::to_string(wifiLevelOf(*model_, options_.isNvrHost)) +
                               (dark ? "_white.png" : "_black.png");
      painter.drawPixmap(square, assetPixmap(path));
      break;
    }
    case NetworkMode::wired: {
      const uint32_t ink = theme.onSurface != 0 ? theme.onSurface : theme.onSurfaceVariant;
      painter.setFont(iconFont("WiredIcons", options_.size));
      painter.setPen(colourOf(ink));
      painter.drawText(square, Qt::AlignCenter, QString(QChar(kIconGlyph)));
      break;
    }
    case NetworkMode::sim:
      paintSimBars(painter, square, simLevelOf(*model_, options_.isNvrHost), dark);
      break;
    case NetworkMode::unknown: {
      const QColor disabled = withOpacity(colourOf(theme.onSurface), kDisabledOpacity);
      painter.drawPixmap(square, panelIcon(PanelIcon::deviceUnknown, disabled, options_.size, devicePixelRatioF()));
      break;
    }
  }
}

void DeviceNetworkModeIcon::paintSimBars(QPainter& painter, const QRect& square, int level, bool dark) const {
  const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
  const int width = static_cast<int>(kBarHeights.size()) * (kBarWidth + kBarGap);
  const qreal left = square.left() + (square.width() - width) / 2.0;
  const qreal bottom = square.top() + (square.height() + kBarHeights.back()) / 2.0;
  painter.setPen(Qt::NoPen);
  for (size_t k = 0; k < kBarHeights.size(); ++k) {
    const bool lit = level >= static_cast<int>(k) + 1;
    painter.setBrush(withOpacity(ink, lit ? kLitOpacity : kUnlitOpacity));
    const QRectF bar(left + static_cast<qreal>(k) * (kBarWidth + kBarGap), bottom - kBarHeights[k], kBarWidth,
                     kBarHeights[k]);
    painter.drawRoundedRect(bar, kBarRadius, kBarRadius);
  }
}

}  // namespace widgets
