// The add-device page's add log: the log lines and the result lists every add writes,
// and the add-log dialog over them (one at a time) with its cancel and close handlers.
// Closing the dialog clears the log and the results 300 ms later. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <string>

#include "core/clock.h"
#include "widgets/management/app_add_device_state.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages::app_add_device {

class AddLog final : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kClearDelay{300};

  // `endBinding` ends a recorder binding that may run when the user cancels.
  AddLog(widgets::AppAddDeviceState& state, std::function<void()> endBinding);
  ~AddLog() override;

  void addDeviceLog(const std::string& deviceId, const std::string& deviceName, const std::string& message,
                    bool isSuccess);
  void recordDeviceResult(const std::string& deviceId, const std::string& deviceName, bool isSuccess,
                          const std::string& errorMessage = "");
  // Opens the dialog over the window of `context` unless it is open.
  void showDeviceLogDialog(QWidget* context);
  void onCancel();
  void onDialogClose();
  void clearLogs();

  // The dialog's layer while it is open (tests, screenshots).
  widgets::MessageDialog* dialog() const { return dialog_; }
  void onClose();

 private:
  widgets::AppAddDeviceState& state_;
  std::function<void()> end_binding_;
  QPointer<widgets::MessageDialog> dialog_;
  core::TimerHandle clear_timer_;
};

}  // namespace pages::app_add_device
