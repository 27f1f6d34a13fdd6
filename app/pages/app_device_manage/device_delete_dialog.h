// The confirmation of deleting a device from the account or ending its sharing: its
// title and message by whether the device is an NVR and whether it is shared with the
// user, "取消" and "确定" (red). It answers true for "确定", false for "取消" and none
// for a click outside it; callers act only on true. The device list and the settings
// page ask with it.
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "widgets/message_dialog/message_dialog.h"

namespace pages {

struct DeviceDeleteTexts {
  QString title;
  QString message;
};
// The translated texts of the four kinds.
DeviceDeleteTexts deviceDeleteTexts(bool isNVRDevice, bool isSharedDevice);

class DeviceDeleteDialogPage;

// The dialog's two operations.
class DeviceDeleteDialogLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "DeviceDeleteDialogLogic";
  void confirm(DeviceDeleteDialogPage& dialog);
  void cancel(DeviceDeleteDialogPage& dialog);
};

class DeviceDeleteDialogPage final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  static constexpr int kButtonHeight = 50;
  static constexpr int kRadius = 16;
  static constexpr int kMessageGap = 46;

  // Registers a DeviceDeleteDialogLogic unless one is registered.
  DeviceDeleteDialogPage(QWidget* host, bool isNVRDevice, bool isSharedDevice);

  const bool isNVRDevice;
  const bool isSharedDevice;

 protected:
  int cardWidth(const QRect& area) const override;
};

// Shows the dialog over `context`'s window and completes with its answer.
QCoro::Task<std::optional<bool>> askDeviceDelete(QWidget* context, bool isNVRDevice, bool isSharedDevice);

}  // namespace pages
