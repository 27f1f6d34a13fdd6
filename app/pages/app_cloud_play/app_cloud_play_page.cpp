/*
 * Supplies the cloud version of what the replay tab base leaves open: the constructor sets the
 * object name and two flags, while the overrides give the body names, a new video panel and a new
 * device list built on the device controller from the global locator.
 */
#include "pages/app_cloud_play/app_cloud_play_page.h"

#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_device_list.h"
#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

AppCloudPlayPage::AppCloudPlayPage(QWidget* parent) : ReplayTabPage(parent) {
  setObjectName(QStringLiteral("appCloudPlayPage"));
  can_back_ = true;
  can_blank_ = true;
}

double AppCloudPlayPage::deviceListDefaultWidth(double windowWidth) { return replayDeviceListDefaultWidth(windowWidth); }

ReplayPageBodyNames AppCloudPlayPage::bodyNames() const {
  return {"appCloudPlayBody", "appCloudPlayDeviceListPanel", kDeviceListWidthKey};
}

QWidget* AppCloudPlayPage::makeVideoPanel() { return new CloudVideoPanel; }

QWidget* AppCloudPlayPage::makeDeviceList() {
  return new CloudDeviceList(core::Locator::global().find<widgets::AppDeviceLogic>());
}

}  // namespace pages
