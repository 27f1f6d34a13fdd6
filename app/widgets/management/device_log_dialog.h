// The progress window of adding devices on the add-device page: the log view (one card
// per step, newest at the bottom, following the end while the user leaves it there) and
// the result view (the counts of added and failed devices, each card opening the list
// of its devices). The page owns every list and flag and passes them in; the dialog
// only reads them, except isShowingResults, and redraws on every change. Every close
// (the X buttons, "关闭", Escape) asks first while devices are being added, and a yes
// cancels (onCancel) before it closes (onClose); the dialog never closes itself. Device
// names, ids and error texts are shown as plain text. UI thread only.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/rx.h"
#include "widgets/management/device_log_entry.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace widgets {

class FittedScrollArea;
class LogFollow;
class MessageDialog;

struct DeviceLogDialogArgs {
  core::RxList<DeviceLogEntry>* logs = nullptr;
  core::Rx<bool>* isProcessing = nullptr;
  std::function<void()> onClose;
  std::function<void()> onCancel;
  core::RxList<DeviceProcessResult>* successDevices = nullptr;
  core::RxList<DeviceProcessResult>* failedDevices = nullptr;
  core::Rx<bool>* isShowingResults = nullptr;
};

class DeviceLogDialog final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 600;
  static constexpr double kMaxHeightShare = 0.7;

  // The lists and flags must outlive the dialog (the page's state holds them).
  explicit DeviceLogDialog(DeviceLogDialogArgs args, QWidget* parent = nullptr);

  // The close request: true when the dialog was closed (onClose called).
  QCoro::Task<bool> _confirmClose();
  // Opens the device list of the successful (true) or failed group; nothing for an
  // empty group.
  QCoro::Task<void> _showDeviceDetailDialog(bool success);

  // The shown view's parts (tests).
  QScrollArea* logList() const;
  QWidget* resultButton() const { return result_button_; }
  LogFollow& follow() const { return *follow_; }
  bool showingResults() const;
  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildLogView();
  QWidget* buildResultView();
  QWidget* titleRow(const QString& title, const QString& closeName);
  enum class CloseLook { cross, raised };
  QWidget* closeButton(const QString& name, CloseLook look);
  QWidget* resultCard(const QString& title, size_t count, const QColor& colour, bool success);
  void refreshLogs();
  void refreshProcessing();
  void refreshResults();
  void fitHeight();

  DeviceLogDialogArgs args_;
  QStackedWidget* views_;
  QWidget* progress_ = nullptr;
  FittedScrollArea* log_list_ = nullptr;
  QPointer<QWidget> watched_window_;
  QVBoxLayout* log_column_ = nullptr;
  QLabel* empty_ = nullptr;
  size_t shown_logs_ = 0;
  QWidget* result_button_ = nullptr;
  QWidget* cards_ = nullptr;
  LogFollow* follow_ = nullptr;
  bool asking_ = false;
};

// Shows the dialog as a layer over the window of `context`: a click outside does
// nothing, Escape asks as the close buttons do. Returns the dialog's layer, which the
// page's onClose closes.
MessageDialog* openDeviceLogDialog(QWidget* context, DeviceLogDialogArgs args);

}  // namespace widgets
