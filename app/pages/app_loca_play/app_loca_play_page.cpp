/*
 * Fills in the hooks of the shared replay tab page: the names and width key of its body, the video
 * panel, and a device list built over the registered device-list controller.
 */
#include "pages/app_loca_play/app_loca_play_page.h"

#include <memory>

#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_device_list/local_device_list.h"
#include "pages/app_loca_play/local_video_panel/local_video_panel.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

AppLocalPlayPage::AppLocalPlayPage(QWidget* parent) : ReplayTabPage(parent) {
  setObjectName(QStringLiteral("appLocalPlayPage"));
  can_back_ = true;
  can_blank_ = true;
  auto& locator = core::Locator::global();
  // Building the controller here needs the device-list controller registered beforehand, the same
  // one makeDeviceList looks up.
  if (!locator.isRegistered<AppLocalPlayLogic>()) locator.put<AppLocalPlayLogic>(std::make_shared<AppLocalPlayLogic>());
}

ReplayPageBodyNames AppLocalPlayPage::bodyNames() const {
  return {"appLocalPlayBody", "appLocalPlayDeviceListPanel", kDeviceListWidthKey};
}

QWidget* AppLocalPlayPage::makeVideoPanel() { return new LocalVideoPanel; }

QWidget* AppLocalPlayPage::makeDeviceList() {
  return new LocalDeviceList(core::Locator::global().find<widgets::AppDeviceLogic>());
}

}  // namespace pages
