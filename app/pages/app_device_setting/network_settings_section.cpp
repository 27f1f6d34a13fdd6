#include "pages/app_device_setting/network_settings_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/sim_switch_dialog.h"
#include "pages/app_device_setting/wifi_setting_dialog.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/app_device_manage_state.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {
namespace network_settings_section {

using widgets::colourOf;
using widgets::currentTheme;

// A tile of the panel: reacts to a tap anywhere on it.
class NetworkTile final : public QWidget {
 public:
  explicit NetworkTile(std::function<void()> onTap) : onTap_(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

class GreyPanel final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentTheme().isDark() ? QColor(0x3A, 0x3A, 0x3A) : QColor(0xF2, 0xF2, 0xF2));
    painter.drawRoundedRect(rect(), 8, 8);
  }
};

QLabel* text(int pixelSize, bool semiBold, const QColor& colour) {
  auto* label = new QLabel;
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  if (semiBold) font.setWeight(QFont::DemiBold);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
  return label;
}

}  // namespace network_settings_section

using namespace network_settings_section;

QWidget* buildNetworkSettings(AppDeviceSettingLogic& logic) {
  AppDeviceSettingState& state = logic.state();
  DeviceWifiLogic& wifi = logic.wifi();
  auto* section = new QWidget;
  section->setObjectName(QStringLiteral("networkSettings"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* heading = text(15, true, colourOf(currentTheme().onSurface));
  heading->setText(shell::trKey("网络设置"));
  column->addWidget(heading);
  auto* panel = new GreyPanel;
  auto* tiles = new QVBoxLayout(panel);
  tiles->setContentsMargins(14, 8, 14, 8);
  QWidget* context = section;
  auto* wifiTile = new NetworkTile([&state, &wifi, context] {
    core::launch(_showWifiSettingDialog(context, state, wifi), "Wi-Fi settings dialog");
  });
  wifiTile->setObjectName(QStringLiteral("wifiNetworkTile"));
  auto* row = new QHBoxLayout(wifiTile);
  row->setContentsMargins(0, 6, 0, 6);
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("accessModeIcon"));
  icon->setFixedSize(24, 24);
  row->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = text(15, true, colourOf(currentTheme().onSurface));
  title->setText(shell::trKey("WiFi设置"));
  texts->addWidget(title);
  auto* subtitle = text(12, false, colourOf(currentTheme().outline));
  subtitle->setObjectName(QStringLiteral("wifiTileSubtitle"));
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  auto* arrow = text(18, false, colourOf(currentTheme().outline));
  arrow->setText(QStringLiteral("›"));
  row->addWidget(arrow);
  tiles->addWidget(wifiTile);
  auto* divider = widgets::dividerLine(colourOf(currentTheme().dividerColor), Qt::Horizontal);
  tiles->addWidget(divider);

  // The SIM tile: busy while the support or the status is read.
  DoubleSimLogic& sim = logic.doubleSim();
  auto* simTile = new NetworkTile([&state, &sim, context] {
    if (state.doubleSimSupportLoading.value() || state.simStatusLoading.value()) {
      core::launch(core::Toast::toast(context, shell::trKey("状态获取中，请稍后再试")), "SIM busy toast");
      return;
    }
    core::launch(_showSimSwitchDialog(context, state, sim), "SIM switch dialog");
  });
  simTile->setObjectName(QStringLiteral("simNetworkTile"));
  auto* simRow = new QHBoxLayout(simTile);
  simRow->setContentsMargins(0, 6, 0, 6);
  auto* simIcon = new QLabel;
  simIcon->setFixedSize(24, 24);
  simRow->addWidget(simIcon);
  auto* simTexts = new QVBoxLayout;
  simTexts->setSpacing(2);
  auto* simTitle = text(15, true, colourOf(currentTheme().onSurface));
  simTitle->setText(QStringLiteral("SIM"));
  simTexts->addWidget(simTitle);
  auto* simSubtitle = text(12, false, colourOf(currentTheme().outline));
  simSubtitle->setObjectName(QStringLiteral("simTileSubtitle"));
  simTexts->addWidget(simSubtitle);
  simRow->addLayout(simTexts, 1);
  auto* simBusy = new widgets::ProgressSpinner(18);
  simRow->addWidget(simBusy);
  auto* simArrow = text(18, false, colourOf(currentTheme().outline));
  simArrow->setText(QStringLiteral("›"));
  simRow->addWidget(simArrow);
  tiles->addWidget(simTile);
  column->addWidget(panel);

  const auto refresh = [&logic, &state, &wifi, &sim, section, wifiTile, icon, subtitle, divider, simTile, simIcon,
                        simSubtitle, simBusy, simArrow] {
    const auto* entry = state.deviceModel.value().get();
    const bool tile = logic.shouldShowWifiNetworkTile(entry);
    const bool simShown = sim.shouldShowDoubleSimSwitch(entry);
    section->setVisible(tile || simShown);
    wifiTile->setVisible(tile);
    divider->setVisible(tile && simShown);
    simTile->setVisible(simShown);
    const bool busy = state.doubleSimSupportLoading.value() || state.simStatusLoading.value();
    simIcon->setPixmap(wifiAccessModePicture(busy ? DeviceNetworkAccessMode::unknown : DeviceNetworkAccessMode::sim, 24));
    const std::string& operatorName = state.simOperator.value();
    simSubtitle->setText(busy ? shell::trKey("状态获取中，请稍后再试")
                              : operatorName.empty() ? QStringLiteral("--") : QString::fromStdString(operatorName));
    simBusy->setVisible(busy);
    simArrow->setVisible(!busy);
    const auto mode = wifi.deviceNetworkAccessMode(entry);
    icon->setPixmap(wifiAccessModePicture(mode, 24));
    icon->setToolTip(shell::trKey("当前接入模式") + QStringLiteral(": ") + DeviceWifiLogic::accessModeText(mode));
    std::string ssid = state.currentDeviceWifiName.value().value_or("");
    if (ssid.empty())
      if (const auto target = wifi.currentTarget()) ssid = target->wifissid.value().value_or("");
    QString line = DeviceWifiLogic::accessModeText(mode);
    if (!ssid.empty()) line += QStringLiteral(" · ") + QString::fromStdString(ssid);
    subtitle->setText(line);
  };
  const auto again = [refresh](const auto&) { refresh(); };
  state.currentDeviceWifiName.listen(section, again);
  for (core::Rx<bool>* flag : {&state.doubleSimSupportLoading, &state.simStatusLoading})
    flag->listen(section, again);
  state.isSupportDoubleSim.listen(section, again);
  state.simOperator.listen(section, again);
  auto watched = std::make_shared<std::vector<core::Subscription>>();
  const auto rebind = [&wifi, watched, refresh](const auto&) {
    watched->clear();
    if (const auto target = wifi.currentTarget()) {
      const auto follow = [refresh](const auto&) { refresh(); };
      watched->push_back(target->wifissid.listen(follow));
      watched->push_back(target->externwifi.listen(follow));
      watched->push_back(target->isSupportWifi.listen(follow));
      watched->push_back(target->isSupportSIMCard.listen(follow));
      watched->push_back(target->nvrNetType.listen(follow));
    }
    refresh();
  };
  state.deviceModel.listen(section, rebind);
  state.manage().selectedDeviceRevision.listen(section, rebind);
  rebind(0);
  return section;
}

}  // namespace pages
