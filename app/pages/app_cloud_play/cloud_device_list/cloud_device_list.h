// The cloud playback tab's device list on the right: the replayed day, the search and
// the shared device list with a tick per device, over the controller of the list
// (CloudDeviceListLogic) and the shared device-list controller.
#pragma once

#include <QWidget>

namespace widgets {
class AppDeviceLogic;
}

namespace pages {

class CloudDeviceList final : public QWidget {
  Q_OBJECT
 public:
  explicit CloudDeviceList(widgets::AppDeviceLogic& deviceLogic, QWidget* parent = nullptr);

  widgets::AppDeviceLogic& deviceLogic() const { return deviceLogic_; }

 private:
  widgets::AppDeviceLogic& deviceLogic_;
};

}  // namespace pages
