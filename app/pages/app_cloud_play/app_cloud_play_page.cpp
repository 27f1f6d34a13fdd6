#include "pages/app_cloud_play/app_cloud_play_page.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_device_list.h"
#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel.h"
#include "pages/common/replay_page_body.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

AppCloudPlayPage::AppCloudPlayPage(QWidget* parent) : GetPageView(parent) {
  setObjectName(QStringLiteral("appCloudPlayPage"));
  can_back_ = true;
  can_blank_ = true;
}

double AppCloudPlayPage::deviceListDefaultWidth(double windowWidth) { return replayDeviceListDefaultWidth(windowWidth); }

QWidget* AppCloudPlayPage::buildLayout() {
  return buildReplayPageBody(
      *this, [] { return new CloudVideoPanel; },
      [] { return new CloudDeviceList(core::Locator::global().find<widgets::AppDeviceLogic>()); },
      {"appCloudPlayBody", "appCloudPlayDeviceListPanel", kDeviceListWidthKey}, deviceListWidth_);
}

void AppCloudPlayPage::showEvent(QShowEvent* event) {
  GetPageView::showEvent(event);
  if (readyStarted_) return;
  readyStarted_ = true;
  afterFirstFrame(this, [] {
    if (auto* controller = core::Locator::global().tryFind<AppCloudPlayLogic>())
      core::launch(controller->onReady(), "cloud playback ready");
  });
}

}  // namespace pages
