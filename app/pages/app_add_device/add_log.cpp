/*
 * Writes the add flow's log lines and results into the shared state and runs the dialog that shows
 * them. The dialog gets pointers to the state's lists and flags, so later entries reach it without
 * being passed on. Cancelling only sets flags and stops a recorder binding; the running add has to
 * notice the flag itself.
 */
#include "pages/app_add_device/add_log.h"

#include "translations/tr.h"
#include "widgets/management/device_log_dialog.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages::app_add_device {

AddLog::AddLog(widgets::AppAddDeviceState& state, std::function<void()> endBinding)
    : state_(state), end_binding_(std::move(endBinding)) {}

AddLog::~AddLog() { onClose(); }

void AddLog::onClose() {
  // Runs from the destructor too, so a second call must do no harm: the QPointer is null once the
  // dialog is gone.
  clear_timer_.cancel();
  if (dialog_) dialog_->reject();
}

void AddLog::addDeviceLog(const std::string& deviceId, const std::string& deviceName, const std::string& message,
                          bool isSuccess) {
  state_.deviceLogs.add(widgets::DeviceLogEntry(deviceId, deviceName, message, isSuccess));
}

void AddLog::recordDeviceResult(const std::string& deviceId, const std::string& deviceName, bool isSuccess,
                                const std::string& errorMessage) {
  widgets::DeviceProcessResult result{deviceId, deviceName, errorMessage};
  (isSuccess ? state_.successDevices : state_.failedDevices).add(std::move(result));
}

void AddLog::showDeviceLogDialog(QWidget* context) {
  if (state_.isLogDialogOpen.value()) return;
  state_.isLogDialogOpen.set(true);
  // Clears a cancel left from an earlier round, which would otherwise carry over into the new one.
  state_.isCancelled.set(false);
  state_.isShowingResults.set(false);
  widgets::DeviceLogDialogArgs args;
  args.logs = &state_.deviceLogs;
  args.isProcessing = &state_.isAddingDevices;
  args.successDevices = &state_.successDevices;
  args.failedDevices = &state_.failedDevices;
  args.isShowingResults = &state_.isShowingResults;
  args.onCancel = [this] { onCancel(); };
  args.onClose = [this] { onDialogClose(); };
  dialog_ = widgets::openDeviceLogDialog(context, std::move(args));
}

void AddLog::onCancel() {
  state_.isCancelled.set(true);
  state_.isAddingDevices.set(false);
  if (end_binding_) end_binding_();
  addDeviceLog("", "", shell::trKey("操作已取消").toStdString(), false);
}

void AddLog::onDialogClose() {
  state_.isLogDialogOpen.set(false);
  if (dialog_) dialog_->accept();
  // Restarts the delay, so only the latest close clears the lists.
  clear_timer_.cancel();
  clear_timer_ = core::Clock::instance().singleShot(kClearDelay, this, [this] { clearLogs(); });
}

void AddLog::clearLogs() {
  state_.deviceLogs.clear();
  state_.successDevices.clear();
  state_.failedDevices.clear();
}

}  // namespace pages::app_add_device
