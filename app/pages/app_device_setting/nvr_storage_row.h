// The storage row of the NVR section: its title, the panel of the NVR's first disk
// (in use: the free share in red, a bar of the used part and a 0–100 % scale; otherwise
// the picture and the state's text) and the "格式化" button, offered for a disk in use
// or not formatted on an NVR that can format. The button runs the format after its
// warning; the NVR's password is asked here when the NVR wants it.
#pragma once

#include <QCoroTask>
#include <QWidget>
#include <vector>

#include "core/subscription.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace pages {

class AppDeviceSettingLogic;

class NvrStorageRow final : public QWidget {
  Q_OBJECT
 public:
  explicit NvrStorageRow(AppDeviceSettingLogic& logic, QWidget* parent = nullptr);
  ~NvrStorageRow() override;

 private:
  QCoro::Task<void> askPassword();
  void rebind();
  void refresh();

  AppDeviceSettingLogic& logic_;
  QStackedWidget* panel_ = nullptr;
  QLabel* free_ = nullptr;
  QWidget* bar_ = nullptr;
  QLabel* stateText_ = nullptr;
  QPushButton* format_ = nullptr;
  std::vector<core::Subscription> host_;
};

}  // namespace pages
