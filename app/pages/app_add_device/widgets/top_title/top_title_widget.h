// The upper part of the add-device page: the heading "局域网添加", the row of controls
// (search or stop, one-click add, manual add, the total, the filter group) and the
// column header with the select-all box and the sortable columns. Rebuilt from the
// page's state on every change.
#pragma once

#include <QWidget>
#include <string>

class QVBoxLayout;
class QPushButton;

namespace pages {
class AppAddDeviceLogic;
}

namespace pages::app_add_device {

class TopTitleWidget final : public QWidget {
  Q_OBJECT
 public:
  explicit TopTitleWidget(AppAddDeviceLogic& logic, QWidget* parent = nullptr);

  // Opens the manual-add dialog over `context`'s window.
  void _showManualAddDeviceDialog(QWidget* context, AppAddDeviceLogic& logic);

  // The three texts of the manual-add dialog, kept between its openings.
  QString deviceName;
  QString deviceId;
  QString devicePassword;

 private:
  void rebuild();
  QWidget* controlRow();
  QWidget* headerRow();

  AppAddDeviceLogic& logic_;
  QVBoxLayout* column_;
  QWidget* body_ = nullptr;
};

}  // namespace pages::app_add_device
