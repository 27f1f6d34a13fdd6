// The battery help page of the information page: its address on the maker's mobile web
// host, the dialog's size for a window, and the dialog itself (the device's name and a
// close cross above the page in the embedded web view; a click outside closes it).
#pragma once

#include <QCoroTask>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <string>

#include "widgets/message_dialog/message_dialog.h"

namespace pages::battery_web {

inline constexpr const char* kPath = "/deviceBatteryLevel_h5/index";

// https://<host>/deviceBatteryLevel_h5/index?did=<id>, with "&language=en" unless the UI
// is in Chinese. The id goes in as a query value, so "&" or "#" in it stay part of it.
QUrl batteryWebAddress(const std::string& host, const std::string& deviceId, bool chineseUi);

// The window less 40 × 96, at least 1 each, at most 920 × 560, shrunk to 16:9.
QSizeF batteryWebDialogSize(QSizeF window);

class BatteryWebDialog final : public widgets::MessageDialog {
  Q_OBJECT
 public:
  static constexpr int kRadius = 12;
  BatteryWebDialog(QWidget* host, const QString& deviceName, const QUrl& address);

  const QUrl& address() const { return address_; }

 protected:
  int cardWidth(const QRect& area) const override;

 private:
  QUrl address_;
};

// Opens the dialog over the window `context` is in; completes when it closed.
QCoro::Task<void> showBatteryWebDialog(QWidget* context, QString deviceName, QUrl address);

}  // namespace pages::battery_web
