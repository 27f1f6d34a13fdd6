#include "pages/app_loca_play/app_loca_play_page.h"

#include <memory>

#include "core/coro.h"
#include "core/service_locator.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_page_panes.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

AppLocalPlayPage::AppLocalPlayPage(QWidget* parent) : GetPageView(parent) {
  setObjectName(QStringLiteral("appLocalPlayPage"));
  can_back_ = true;
  can_blank_ = true;
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<AppLocalPlayLogic>()) locator.put<AppLocalPlayLogic>(std::make_shared<AppLocalPlayLogic>());
}

QWidget* AppLocalPlayPage::buildLayout() {
  return buildReplayPageBody(
      *this, [] { return makeLocalVideoPanelView(); },
      [] { return makeLocalDeviceListView(core::Locator::global().find<widgets::AppDeviceLogic>()); },
      {"appLocalPlayBody", "appLocalPlayDeviceListPanel", kDeviceListWidthKey}, deviceListWidth_);
}

void AppLocalPlayPage::showEvent(QShowEvent* event) {
  GetPageView::showEvent(event);
  if (readyStarted_) return;
  readyStarted_ = true;
  afterFirstFrame(this, [] {
    if (auto* controller = core::Locator::global().tryFind<AppLocalPlayLogic>())
      core::launch(controller->onReady(), "device recording ready");
  });
}

}  // namespace pages
