// The two panes of the device-recording tab, made in one place each: the video panel
// and the device list (given the shared device-list controller).
#pragma once

class QWidget;

namespace widgets {
class AppDeviceLogic;
}

namespace pages {

QWidget* makeLocalVideoPanelView();
QWidget* makeLocalDeviceListView(widgets::AppDeviceLogic& deviceLogic);

}  // namespace pages
