/*
 * Fills the shared replay list frame with the cloud parts: the constructor looks up the controller
 * and the sync service, then hands the frame one set of values and factories. The factories hold
 * the controller by pointer, so it has to live as long as the frame may call them. The accessors
 * at the end turn the frame's generic pieces back into the classes these factories create.
 */
#include "pages/app_cloud_play/cloud_device_list/cloud_device_list.h"

#include "core/service_locator.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_date_header.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_device_row.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_file_list_slide_panel.h"
#include "pages/common/replay_device_list_rules.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace {

constexpr int kFloatingMargin = 8;

}  // namespace

CloudDeviceList::CloudDeviceList(widgets::AppDeviceLogic& deviceLogic, QWidget* parent)
    : ReplayDeviceListFrame(deviceLogic, QStringLiteral("cloudDeviceList"), parent) {
  auto& locator = core::Locator::global();
  // The cast gives null both when nothing is registered and when the object found is not the full
  // controller.
  controller_ = dynamic_cast<AppCloudPlayLogic*>(locator.tryFind<CloudDeviceListLogic>(AppCloudPlayState::kTypeName));
  sync_ = locator.tryFind<widgets::DeviceVideoSyncService>();
  if (!controller_) return;
  AppCloudPlayLogic* controller = controller_;
  build({.prefix = QStringLiteral("cloud"),
         .role = *controller,
         .controller = controller,
         .selectedDevices = controller->state().selectedDevices,
         .maxSelectedDevices = controller->state().maxSelectedDevices,
         .dateHeader = [controller](QWidget* parent) { return new CloudDateHeader(*controller, parent); },
         .row = [this, controller](const widgets::DeviceListWidget::Entry& entry) -> QWidget* {
           // The width goes in as a function because a row asks for it when its menu is used, and
           // the column may have been resized since the row was made.
           return new CloudDeviceRow(*controller, sync_, entry, [this] { return double(width()); });
         },
         .refresh = [controller] { controller->updateAllCloudMark(); },
         .floatingCalendar = [controller](QWidget* parent) {
           return cloud_play::cloudCalendarPanel(*controller, true, parent);
         },
         .dimming = [controller](QWidget* parent) { return new CloudPanelDimming(*controller, parent); },
         .panel = [controller, &deviceLogic](QWidget* parent) {
           return new CloudFileListSlidePanel(*controller, deviceLogic, parent);
         },
         // Just below the date row.
         .floatingTop = [this] { return dateHeaderPiece()->dateRowHeight(); },
         .floatingMargin = kFloatingMargin});
}

// The cast is unchecked: it holds only while the dateHeader factory above creates this very class.
// The two accessors below depend on their factories in the same way.
CloudDateHeader* CloudDeviceList::dateHeader() const { return static_cast<CloudDateHeader*>(dateHeaderPiece()); }
CloudFileListSlidePanel* CloudDeviceList::slidePanel() const {
  return static_cast<CloudFileListSlidePanel*>(panelPiece());
}
CloudPanelDimming* CloudDeviceList::dimming() const { return static_cast<CloudPanelDimming*>(dimmingPiece()); }

QString CloudDeviceList::countText(int sumCount, int selected, int count) {
  return replay_list::countText(sumCount, selected, count);
}

}  // namespace pages
