#include "pages/app_device_manage/app_device_manage_page.h"

#include <QHBoxLayout>
#include <QPainter>

#include "pages/app_device_manage/the_lift/the_lift.h"
#include "pages/app_device_manage/the_right/the_right.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

AppDeviceManagePage::AppDeviceManagePage(QWidget* parent) : GetPageView(parent) {
  setObjectName(QStringLiteral("deviceManagePage"));
  can_back_ = true;
  can_blank_ = true;
  widgets::followTheme(this);
}

QWidget* AppDeviceManagePage::buildLayout() {
  AppDeviceManageLogic& logic = controller();
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new app_device_manage::TheLift(logic.lift(), logic), 3);
  auto* right = new app_device_manage::TheRight(logic.right());
  right->setMinimumWidth(kListMinWidth);
  right->setMaximumWidth(kListMaxWidth);
  layout->addWidget(right, 1);
  return row;
}

void AppDeviceManagePage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool dark = widgets::currentTheme().isDark();
  painter.fillRect(rect(), dark ? QColor(0x30, 0x30, 0x30) : QColor(0xF5, 0xF5, 0xF5));
}

}  // namespace pages
