#include "pages/app_device_health/health_rows.h"

#include <QDateTime>

#include "model/view_model/device_model.h"
#include "pages/app_device_health/app_device_health_state.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages::health_rows {
namespace {

std::optional<int> parsedInt(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  const int value = QString::fromStdString(*text).trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

bool isOnline(const model::DeviceModel& device) {
  return device.connectState.value() == model::DeviceConnectState::connected ||
         device.onLineStatus.value() == model::DeviceOnLineState::online;
}

std::vector<HealthRowKind> healthRows(const model::DeviceModel& device, const AppDeviceHealthState& state,
                                      bool chineseUi) {
  using K = HealthRowKind;
  std::vector<K> rows{K::header};
  const std::optional<bool> lowPower = device.isSupportLowPower.value();
  if (lowPower.value_or(false)) {
    rows.push_back(K::batteryTitle);
    if (state.sys_setting_health_power.value()) rows.push_back(K::powerSupply);
    if (state.sys_setting_health_battery.value()) rows.push_back(K::batteryPower);
    if (state.sys_setting_health_powerh5.value()) rows.push_back(K::batteryInfo);
  }
  if (device.isSupportSIMCard.value() != std::optional<bool>(true) && device.currentWifiMode.value()) {
    rows.push_back(K::networkTitle);
    if (state.sys_setting_health_signl.value()) rows.push_back(K::signalStrength);
    if (state.sys_setting_health_netname.value()) rows.push_back(K::networkName);
  }
  rows.push_back(K::infoTitle);
  if (state.sys_setting_health_id.value()) rows.push_back(K::deviceId);
  rows.push_back(K::firmware);
  if (state.sys_setting_health_mac.value()) rows.push_back(K::macAddress);
  const bool activationHidden = !state.sys_setting_health_activation.value() && chineseUi;
  if (!activationHidden && state.activeTimeVisible.value()) rows.push_back(K::activeTime);
  if (state.sys_setting_health_MCU.value() && device.scmVersion.value()) rows.push_back(K::mcuVersion);
  if (lowPower == std::optional<bool>(false) && !state.networkInterface.value().isEmpty())
    rows.push_back(K::ipAddress);
  if (device.supportFireSmoke.value() && device.supportSmokeAdcSensor.value() == 0)
    rows.push_back(K::fireSmokeVersion);
  return rows;
}

QString getBKBatteryPower(int64_t percent) {
  if (percent < 10 || percent > 99) return QString::number(percent);
  const int64_t tens = percent / 10;
  const int64_t units = percent % 10;
  if (units <= 3) return QString::number(10 * tens);
  if (units <= 7) return QString::number(10 * tens + 5);
  return QString::number(10 * (tens + 1));
}

QString batteryLevelText(const model::DeviceModel& device) {
  const std::optional<int64_t> rate = device.batteryRate.value();
  QString level;
  if (rate) level = (device.isBK.value() ? getBKBatteryPower(*rate) : QString::number(*rate)) + u'%';
  if (!device.isCharge.value().value_or(false)) return level;
  QString text = shell::trKey("充电中");
  if (!level.isEmpty()) text += QStringLiteral(" (") + level + u')';
  return text;
}

QString serialText(const model::DeviceModel& device) {
  if (device.onLineStatus.value() == model::DeviceOnLineState::none) return {};
  const QString id = QString::fromStdString(device.id);
  return id.section(u'_', 0, 0);
}

QString activationText(const std::string& milliseconds) {
  bool ok = false;
  const qint64 ms = QString::fromStdString(milliseconds).trimmed().toLongLong(&ok);
  if (!ok) return {};
  return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

SignalLook signalLook(const model::DeviceModel& device) {
  std::optional<int> percent;
  if (device.wifiSign.value()) {
    percent = parsedInt(device.wifiSign.value());
  } else if (const auto& mode = device.currentWifiMode.value()) {
    percent = parsedInt(mode->dbm0);
  }
  const double x = percent.value_or(1) / 100.0;
  if (x >= 0.75) return {shell::trNoop("强"), 4};
  if (x >= 0.5) return {shell::trNoop("良"), 3};
  if (x >= 0.25) return {shell::trNoop("中"), 2};
  return {shell::trNoop("弱"), 1};
}

bool chineseUi() { return shell::AppTranslationService::currentLocale().value_or(shell::UiLocale{}).language == "zh"; }

}  // namespace pages::health_rows
