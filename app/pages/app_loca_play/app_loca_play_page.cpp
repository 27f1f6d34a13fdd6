#include "pages/app_loca_play/app_loca_play_page.h"

#include <memory>

#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_page_panes.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

AppLocalPlayPage::AppLocalPlayPage(QWidget* parent) : ReplayTabPage(parent) {
  setObjectName(QStringLiteral("appLocalPlayPage"));
  can_back_ = true;
  can_blank_ = true;
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<AppLocalPlayLogic>()) locator.put<AppLocalPlayLogic>(std::make_shared<AppLocalPlayLogic>());
}

ReplayPageBodyNames AppLocalPlayPage::bodyNames() const {
  return {"appLocalPlayBody", "appLocalPlayDeviceListPanel", kDeviceListWidthKey};
}

QWidget* AppLocalPlayPage::makeVideoPanel() { return makeLocalVideoPanelView(); }

QWidget* AppLocalPlayPage::makeDeviceList() {
  return makeLocalDeviceListView(core::Locator::global().find<widgets::AppDeviceLogic>());
}

}  // namespace pages
