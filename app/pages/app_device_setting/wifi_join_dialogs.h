// The two dialogs of a Wi-Fi join: the input (the SSID for the manual-entry row, the
// password of a secured network or the open-network notice) and the check of what will
// be sent, whose password is hidden until the user reveals it. `handleWifiSelected`
// runs both for a tapped row and then the join.
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "model/view_model/device_field_types.h"
#include "widgets/message_dialog/message_dialog.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace pages {

// Whether the row needs a password: the manual-entry row and every secured network.
bool wifiPasswordNeeded(const model::WifiMode& row);
// The network to send: the trimmed SSID and password, the row's other fields, security
// "1" for the manual-entry row.
model::WifiMode _copyWifiMode(const model::WifiMode& row, const QString& password, const QString& ssid);

// What the input dialog's "确定" decides: the network to send, or the message (a
// translation key) that keeps the dialog open.
struct WifiInputCheck {
  std::optional<model::WifiMode> mode;
  const char* failure = nullptr;
};
WifiInputCheck checkWifiInput(const model::WifiMode& row, const QString& typedSsid, const QString& password);

class WifiInputDialog final : public widgets::AnswerDialog<model::WifiMode> {
  Q_OBJECT
 public:
  static constexpr int kWidth = 380;
  WifiInputDialog(QWidget* host, model::WifiMode row);

  QLineEdit* ssidField() const { return ssid_; }
  QLineEdit* passwordField() const { return password_; }
  void confirm();

 protected:
  int cardWidth(const QRect& area) const override;
  void showEvent(QShowEvent* event) override;

 private:
  model::WifiMode row_;
  QLineEdit* ssid_ = nullptr;
  QLineEdit* password_ = nullptr;
  QToolButton* reveal_ = nullptr;
};

class WifiConfirmDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  WifiConfirmDialog(QWidget* host, const model::WifiMode& mode);

  bool passwordShown() const { return shown_; }
  void setPasswordShown(bool shown);

 protected:
  int cardWidth(const QRect& area) const override;

 private:
  QString password_;
  QLabel* passwordLabel_ = nullptr;
  QToolButton* reveal_ = nullptr;
  bool shown_ = false;
};

QCoro::Task<std::optional<model::WifiMode>> _showWifiInputDialog(QWidget* context, model::WifiMode row);
QCoro::Task<std::optional<bool>> _showWifiConfirmDialog(QWidget* context, model::WifiMode mode);
// The row check, both dialogs, then `join` with the confirmed network.
QCoro::Task<void> _handleWifiSelected(QWidget* context, model::WifiMode row,
                                      std::function<QCoro::Task<bool>(model::WifiMode)> join);

}  // namespace pages
