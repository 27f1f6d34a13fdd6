// Two rows of the NVR section: the camera network (the access point the NVR runs for
// its cameras: region, 2.4 GHz channel, 5 GHz channel where it has that band, and the
// adaptive-channel action) and, for an NVR that takes a time setting, the time row
// (clock sync and time zone). Each cell opens its selection sheet or confirmation.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "core/subscription.h"

class QLabel;

namespace pages {

class AppDeviceSettingLogic;

class NvrHostRows final : public QWidget {
  Q_OBJECT
 public:
  // Builds one setting cell: label, value, tap action, trailing view.
  using CellFactory = std::function<QWidget*(const QString&, QWidget*, std::function<void()>, QWidget*)>;
  NvrHostRows(AppDeviceSettingLogic& logic, CellFactory cell, QWidget* parent = nullptr);

  void _showAreaSelect();
  void _showWifiChnSelect();
  void _show5GWifiChnSelect();
  void _showTimeZoneSelect();
  // The clock sync after "确定" in its confirmation.
  void _confirmTimeSync();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebind();
  void refresh();

  AppDeviceSettingLogic& logic_;
  QLabel* area_ = nullptr;
  QLabel* channel_ = nullptr;
  QLabel* channel5g_ = nullptr;
  QLabel* zone_ = nullptr;
  QWidget* fiveGhzCell_ = nullptr;
  QWidget* timeTitle_ = nullptr;
  QWidget* timeRow_ = nullptr;
  std::vector<core::Subscription> host_;
};

}  // namespace pages
