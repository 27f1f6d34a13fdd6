// The device-list pane of the device-management page: while the list loads, a spinner
// over "正在加载设备列表..."; then the shared device list with the page's search text,
// the filter chips and this page's rows.
#pragma once

#include <QWidget>

class QStackedWidget;

namespace widgets {
class DeviceListWidget;
}

namespace pages::app_device_manage {

class TheRightLogic;

class TheRight final : public QWidget {
  Q_OBJECT
 public:
  explicit TheRight(TheRightLogic& logic, QWidget* parent = nullptr);

  bool isShowingLoading() const;
  widgets::DeviceListWidget* deviceList() const { return list_; }

 private:
  void showListArea();

  TheRightLogic& logic_;
  QStackedWidget* area_;
  QWidget* loading_;
  widgets::DeviceListWidget* list_ = nullptr;
};

}  // namespace pages::app_device_manage
