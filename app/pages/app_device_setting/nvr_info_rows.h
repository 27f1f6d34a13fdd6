// Two rows of the NVR section: "设备信息" (the serial number, copied by a long press, and
// the software version with a red dot while a newer one is offered) and "基站网络信息"
// (the uplink's signal strength and the network name, which opens the Wi-Fi settings
// where the NVR offers them). Both follow the shown NVR's values.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "core/subscription.h"

class QLabel;

namespace pages {

class AppDeviceSettingLogic;

class NvrInfoRows final : public QWidget {
  Q_OBJECT
 public:
  // Builds one setting cell: label, value, tap action, long-press action, trailing view.
  using CellFactory =
      std::function<QWidget*(const QString&, QWidget*, std::function<void()>, std::function<void()>, QWidget*)>;
  NvrInfoRows(AppDeviceSettingLogic& logic, CellFactory cell, QWidget* parent = nullptr);

  // The signal cell's value: "--", the wired mark, or the Wi-Fi level picture and word.
  void _nvrSignalWidget();
  // Copies the serial number with "复制成功"; nothing for an empty one.
  void copySerial();

 private:
  void rebind();
  void refresh();

  AppDeviceSettingLogic& logic_;
  CellFactory cell_;
  QLabel* serial_ = nullptr;
  QLabel* version_ = nullptr;
  QWidget* newer_ = nullptr;
  QWidget* signal_ = nullptr;
  QLabel* signalPicture_ = nullptr;
  QLabel* signalText_ = nullptr;
  QWidget* wiredMark_ = nullptr;
  QWidget* wiredIcon_ = nullptr;
  QLabel* network_ = nullptr;
  QWidget* networkArrow_ = nullptr;
  std::vector<core::Subscription> host_;
};

}  // namespace pages
