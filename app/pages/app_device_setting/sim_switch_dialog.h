// The SIM switch dialog: slot 1 and slot 2 (when they hold a SIM) and the automatic
// choice, the active one marked, a spinner on the one being switched to; every option
// is disabled while the status is read or a switch runs. It follows the page state.
#pragma once

#include <QCoroTask>

#include "pages/app_device_setting/app_device_setting_state.h"
#include "pages/app_device_setting/double_sim_logic.h"
#include "widgets/message_dialog/message_dialog.h"

class QVBoxLayout;

namespace pages {

class SimSwitchDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  SimSwitchDialog(QWidget* host, AppDeviceSettingState& state, DoubleSimLogic& sim);

  // The option of a slot value (1, 2 or 3), or null when it is not shown.
  QWidget* optionOf(int value) const;

 protected:
  int cardWidth(const QRect& area) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showOptions();
  QWidget* buildOption(int value, const QString& title, const QString& subtitle);

  AppDeviceSettingState& state_;
  DoubleSimLogic& sim_;
  QVBoxLayout* options_ = nullptr;
};

// Reads both slots and the active SIM without waiting, then shows the dialog.
QCoro::Task<void> _showSimSwitchDialog(QWidget* context, AppDeviceSettingState& state, DoubleSimLogic& sim);

}  // namespace pages
