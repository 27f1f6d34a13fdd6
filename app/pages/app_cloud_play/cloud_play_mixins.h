// The two faces of the cloud playback controller that its views find by type (with
// the tag "AppCloudPlayState"): the video panel's and the device list's. They hold the
// views' fields; the operations behind them come with the page.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "core/rx.h"

namespace model {
class DeviceModel;
}
namespace widgets {
class AppDeviceLogic;
}

namespace pages {

class CloudVideoPanelLogic {
 public:
  static constexpr const char* kTypeName = "CloudVideoPanelLogic";
  virtual ~CloudVideoPanelLogic() = default;
};

class CloudDeviceListLogic {
 public:
  static constexpr const char* kTypeName = "CloudDeviceListLogic";
  // The shared device list, filters and day summaries: found in the locator at
  // construction (it must exist first).
  explicit CloudDeviceListLogic(widgets::AppDeviceLogic& deviceLogic) : deviceLogic(deviceLogic) {}
  virtual ~CloudDeviceListLogic() = default;

  widgets::AppDeviceLogic& deviceLogic;
  core::Rx<QString> searchQuery{QString()};
  core::Rx<bool> showDatePicker{false};
  core::Rx<bool> calendarFloating{true};
  core::Rx<bool> showFileListPanel{false};
  core::Rx<std::shared_ptr<model::DeviceModel>> panelDevice;
  core::Rx<double> panelRight{0.0};
  core::Rx<bool> panelDragging{false};
  core::Rx<bool> panelClosing{false};
  core::Rx<bool> panelLoading{false};
  core::Rx<std::optional<QString>> panelErrorMessage;
  core::Rx<std::optional<QDateTime>> panelLastLoadedAt;
  core::RxMap<std::string, int> pendingRecordingQueryCounts;
  int refreshInterval = 8;  // seconds before the next calendar-mark refresh
};

}  // namespace pages
