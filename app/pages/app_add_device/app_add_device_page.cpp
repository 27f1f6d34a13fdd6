#include "pages/app_add_device/app_add_device_page.h"

#include <QVBoxLayout>

#include "pages/app_add_device/widgets/top_title/top_title_widget.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/center_content_widget.h"

namespace pages {

AppAddDevicePage::AppAddDevicePage(QWidget* parent) : GetPageView(parent) {
  setObjectName(QStringLiteral("addDevicePage"));
  can_back_ = true;
  can_blank_ = true;
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<AppAddDeviceLogic>()) locator.put<AppAddDeviceLogic>(std::make_shared<AppAddDeviceLogic>());
  widgets::followTheme(this);
}

QWidget* AppAddDevicePage::buildLayout() {
  AppAddDeviceLogic& logic = controller();
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(25, 10, 25, 0);
  column->setSpacing(0);
  column->addWidget(new app_add_device::TopTitleWidget(logic));
  column->addSpacing(10);
  column->addWidget(new widgets::CenterContentWidget(logic), 1);
  column->addSpacing(20);
  return page;
}

}  // namespace pages
