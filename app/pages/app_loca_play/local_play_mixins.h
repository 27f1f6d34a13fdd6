// The two faces of the device-recording controller that the tab's views find by type
// (with the tag "AppLocalPlayState"): the device list's, with its own fields, and the
// video panel's. Both are the `AppLocalPlayLogic` itself, which implements them.
#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <string>

#include "core/rx.h"

namespace model {
class DeviceModel;
}
namespace widgets {
class AppDeviceLogic;
}

namespace pages {

class LocalDeviceListLogic {
 public:
  static constexpr const char* kTypeName = "LocalDeviceListLogic";
  explicit LocalDeviceListLogic(widgets::AppDeviceLogic& deviceLogic) : deviceLogic(deviceLogic) {}
  virtual ~LocalDeviceListLogic() = default;

  widgets::AppDeviceLogic& deviceLogic;
  core::Rx<QString> searchQuery{QString()};
  core::Rx<bool> showDatePicker{false};
  core::Rx<bool> calendarFloating{true};
  core::Rx<bool> showFileListPanel{false};
  core::Rx<std::shared_ptr<model::DeviceModel>> panelDevice;
  core::Rx<double> panelRight{0.0};
  core::Rx<bool> panelDragging{false};
  core::Rx<bool> panelClosing{false};

  // Starts the reload of the device's day and of its recording days on the registered
  // controller and returns at once.
  virtual void refreshDeviceRecordings(std::shared_ptr<model::DeviceModel> device) = 0;
  // The device's days with card, NVR or cached recordings, and the calendar marks of a
  // selected device.
  virtual QCoro::Task<void> fetchDeviceRecordingDates(std::shared_ptr<model::DeviceModel> device) = 0;
  // Forgets the device's days, calendar marks and colour slot.
  virtual void removeDeviceRecordingDates(const model::DeviceModel& device) = 0;
  virtual bool isDeviceSelected(const model::DeviceModel& device) const = 0;
  // The lowest free colour slot 0..3 (0 when all are held).
  virtual void assignDeviceColorIndex(const model::DeviceModel& device) = 0;
};

class LocalVideoPanelLogic {
 public:
  static constexpr const char* kTypeName = "LocalVideoPanelLogic";
  virtual ~LocalVideoPanelLogic() = default;
};

}  // namespace pages
