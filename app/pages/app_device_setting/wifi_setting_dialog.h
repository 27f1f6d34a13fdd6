// The Wi-Fi settings dialog: the network the device is on with its access mode, the
// networks it sees (strongest first, refreshed on demand; a note when the list holds as
// many as a scan keeps, so more were left out) and, for a tapped row, the join dialogs.
// It keeps no state of its own: it follows the page state.
#pragma once

#include <QCoroTask>
#include <QPixmap>
#include <functional>

#include "model/view_model/device_field_types.h"
#include "pages/app_device_setting/app_device_setting_state.h"
#include "pages/app_device_setting/device_wifi_logic.h"
#include "widgets/message_dialog/message_dialog.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace pages {

class WifiSettingDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  using Join = std::function<QCoro::Task<bool>(model::WifiMode)>;
  WifiSettingDialog(QWidget* host, AppDeviceSettingState& state, DeviceWifiLogic& wifi, Join join);

  // The row of a network (by its SSID; "other" for the manual-entry row), or null.
  QWidget* rowOf(const QString& ssid) const;
  QPushButton* refreshButton() const { return refresh_; }

 protected:
  int cardWidth(const QRect& area) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showCurrent();
  void showList();
  QWidget* buildRow(const model::WifiMode& mode);

  AppDeviceSettingState& state_;
  DeviceWifiLogic& wifi_;
  Join join_;
  QLabel* accessIcon_ = nullptr;
  QLabel* currentName_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QWidget* refreshSpinner_ = nullptr;
  QWidget* scroll_ = nullptr;
  QWidget* listHolder_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QWidget* loading_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* cut_ = nullptr;  // the list holds as many networks as a scan keeps
};

// The access mode's icon: Wi-Fi, an Ethernet plug or a SIM card in the primary colour,
// a device with a question mark in the disabled colour.
QPixmap wifiAccessModePicture(DeviceNetworkAccessMode mode, int side);

// Opens the dialog over `context` and loads the list (with its toast on failure).
QCoro::Task<void> _showWifiSettingDialog(QWidget* context, AppDeviceSettingState& state, DeviceWifiLogic& wifi);

}  // namespace pages
