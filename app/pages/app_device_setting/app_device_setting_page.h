// The device settings page: one scrolling column of the settings cells and sections
// for the selection of the device-management page. Every row is built once, and again
// in the new language after a language change; which rows show follows the selection
// (camera, NVR host or NVR channel) at once.
#pragma once

#include <QCoroTask>
#include <functional>
#include <map>

#include "core/page_view.h"
#include "core/rx.h"
#include "core/subscription.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/device_setting_rows.h"

namespace pages {

class AppDeviceSettingPage final : public core::GetPageView<AppDeviceSettingLogic> {
  Q_OBJECT
 public:
  static constexpr int kGap = 15;
  static constexpr int kBottomBlank = 80;

  explicit AppDeviceSettingPage(QWidget* parent = nullptr);

  core::Rx<bool> _dragging{false};

  // The reboot and delete buttons (row 12, and the end of the NVR section).
  QWidget* rebootDeleteButton();
  // The reboot confirmation; its answer is always false.
  QCoro::Task<bool> _showDialog(QString message);
  // A setting row on a light-grey box: the label (100 to 190 wide), the value centred
  // in the rest, and an optional trailing view.
  QWidget* buildCell(const QString& label, QWidget* value, std::function<void()> onTap = {},
                     std::function<void()> onLongPress = {}, QWidget* trailing = nullptr);
  // The row in a pill-shaped, faintly tinted box.
  QWidget* _buildBox(QWidget* row);

  QWidget* row(SettingRow which) const;

 protected:
  QWidget* buildLayout() override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildRow(SettingRow which);
  QWidget* buildNvrSettings();
  void updateRows();
  void followSelection();

  std::map<SettingRow, QWidget*> rows_;
  std::vector<core::Subscription> selection_;
  std::vector<core::Subscription> shown_;
  bool ready_ = false;
};

}  // namespace pages
