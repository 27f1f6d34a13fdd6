// The firmware dialogs both device pages open: the dialog with the installed and the
// offered version (the upgrade look or the up-to-date look), "立即升级" with its tip
// bar, the battery tip, and the confirmation whose "我知道了" must be ticked before
// "后台升级" starts the upgrade. One implementation; a page gives only what differs
// (FirmwareDialogCopy). The dialogs keep no state: they follow the device model and the
// page state while they show.
#pragma once

#include <QCoroTask>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/rx.h"
#include "core/subscription.h"
#include "widgets/message_dialog/message_dialog.h"

class QFont;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace model {
class DeviceModel;
}

namespace pages::firmware_dialogs {

enum class CloseLook { image, icon };

// What differs between the two pages' copies.
struct FirmwareDialogCopy {
  CloseLook close = CloseLook::image;
  QString appName;                          // the up-to-date look's name, translated
  core::Rx<bool>* buttonEnable = nullptr;   // "我知道了" ticked (the page state's, kept across confirmations)
  std::function<void()> clickCheck;         // flips buttonEnable
  std::function<QCoro::Task<void>()> updateDevice;
};

// The tip bar scrolls once its one-line text is at least this much narrower than the
// window.
constexpr int kTipMargin = 60;
QSize _getTextSize(const QString& text, const QFont& font);
bool tipScrolls(int textWidth, int windowWidth);
// The confirmation's keep-powered text and its consequence (translation keys).
std::pair<const char*, const char*> confirmationWarnings(bool nvrHost);

class FirmwareDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  FirmwareDialog(QWidget* host, std::shared_ptr<model::DeviceModel> device, FirmwareDialogCopy copy);
  ~FirmwareDialog() override;

  // "立即升级": the battery tip below 20 %, else the confirmation, and the upgrade after
  // its "后台升级". The dialog stays open.
  void upgradeNow();

 protected:
  int cardWidth(const QRect& area) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> runUpgradeNow();
  void refresh();
  void placeTip();

  std::shared_ptr<model::DeviceModel> device_;
  FirmwareDialogCopy copy_;
  QStackedWidget* head_ = nullptr;
  QLabel* current_ = nullptr;
  QLabel* latest_ = nullptr;
  QPushButton* upgrade_ = nullptr;
  QWidget* tipBar_ = nullptr;
  QStackedWidget* tipText_ = nullptr;
  bool asking_ = false;
  std::vector<core::Subscription> watched_;
};

class FirmwareConfirmDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  FirmwareConfirmDialog(QWidget* host, const model::DeviceModel& device, const FirmwareDialogCopy& copy);
  ~FirmwareConfirmDialog() override;

  // "后台升级": closes with true when ticked; otherwise shakes "我知道了", or stops a
  // running shake.
  void pressBackground();
  bool isShaking() const { return shake_.isActive(); }

 protected:
  int cardWidth(const QRect& area) const override;

 private:
  void showAcknowledged();
  void shakeStep();

  FirmwareDialogCopy copy_;
  QLabel* ackIcon_ = nullptr;
  QLabel* ackText_ = nullptr;
  QWidget* ackTextBox_ = nullptr;
  QPushButton* background_ = nullptr;
  core::TimerHandle shake_;
  size_t shakeStep_ = 0;
  std::vector<core::Subscription> watched_;
};

class FirmwareBatteryTipDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  FirmwareBatteryTipDialog(QWidget* host, const QString& title, const QString& message);
};

// Opens the firmware dialog over `context`; completes when it closes.
QCoro::Task<void> showFirmwareDialog(QWidget* context, std::shared_ptr<model::DeviceModel> device,
                                     FirmwareDialogCopy copy);

}  // namespace pages::firmware_dialogs
