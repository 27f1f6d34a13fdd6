/*
 * Finds the tab's controller and describes the device list to the shared frame, which builds the
 * pane from that description. Most entries are factories that the frame calls to get the date row,
 * the device rows, the floating calendar, the dimming and the slide panel, each tied to the same
 * controller. The accessors at the end hand the built pieces back under their concrete types.
 */
#include "pages/app_loca_play/local_device_list/local_device_list.h"

#include "core/service_locator.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_device_list/local_date_header.h"
#include "pages/app_loca_play/local_device_list/local_device_row.h"
#include "pages/app_loca_play/local_device_list/local_file_list_slide_panel.h"
#include "pages/common/replay_device_list_rules.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

namespace {

constexpr int kFloatingMargin = 16;

}  // namespace

LocalDeviceList::LocalDeviceList(widgets::AppDeviceLogic& deviceLogic, QWidget* parent)
    : ReplayDeviceListFrame(deviceLogic, QStringLiteral("localDeviceList"), parent) {
  // The controller is registered under its list role, so the lookup uses that type and the cast
  // then widens it to the full controller. A failed lookup or cast gives null.
  controller_ = dynamic_cast<AppLocalPlayLogic*>(
      core::Locator::global().tryFind<LocalDeviceListLogic>(AppLocalPlayState::kTypeName));
  if (!controller_) return;
  AppLocalPlayLogic* controller = controller_;
  build({.prefix = QStringLiteral("local"),
         .role = *controller,
         .controller = controller,
         .selectedDevices = controller->state().selectedDevices,
         .maxSelectedDevices = controller->state().maxSelectedDevices,
         .dateHeader = [controller](QWidget* parent) { return new LocalDateHeader(*controller, parent); },
         .row = [this, controller](const widgets::DeviceListWidget::Entry& entry) -> QWidget* {
           // Rows get a function rather than a number, so the width is read when it is needed and
           // follows a resized pane.
           return new LocalDeviceRow(*controller, entry, [this] { return double(width()); });
         },
         .refresh = [controller] { controller->refreshData(); },
         .floatingCalendar = [controller](QWidget* parent) { return localCalendarPanel(*controller, true, parent); },
         .dimming = [controller](QWidget* parent) { return new LocalPanelDimming(*controller, parent); },
         .panel = [controller](QWidget* parent) { return new LocalFileListSlidePanel(*controller, parent); },
         .floatingTop = [] { return replay_list::kFloatingCalendarTop; },
         .floatingMargin = kFloatingMargin});
}

// The casts here are unchecked: they hold only while the factories given to build() create exactly
// these types.
LocalDateHeader* LocalDeviceList::dateHeader() const { return static_cast<LocalDateHeader*>(dateHeaderPiece()); }
LocalFileListSlidePanel* LocalDeviceList::slidePanel() const {
  return static_cast<LocalFileListSlidePanel*>(panelPiece());
}
LocalPanelDimming* LocalDeviceList::dimming() const { return static_cast<LocalPanelDimming*>(dimmingPiece()); }

}  // namespace pages
