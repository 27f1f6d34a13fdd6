// The device list's face of the cloud playback controller: which devices replay (at most
// four, each with a colour slot), the replayed day, the calendar marks of the selected
// devices (cloud days, cached days, summary days that proved empty), the search, the
// date picker and the slide-in file panel of one device. Its operations run on the one
// controller object (AppCloudPlayLogic), which mixes this class in.
//
// A periodic pass rebuilds the marks of the connected devices from what is loaded (8,
// 9, 10 … s apart, on core::Clock): one loop per process, which looks the registered
// list up at every pass, so it ends when the tab's controller is gone; each new
// controller starts it over.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/rx.h"
#include "pages/common/replay_device_list_state.h"

namespace model {
class DeviceModel;
}
namespace widgets {
class AppDeviceLogic;
}

namespace pages {

class AppCloudPlayLogic;

class CloudDeviceListLogic : public ReplayDeviceListState {
 public:
  static constexpr const char* kTypeName = "CloudDeviceListLogic";
  using DeviceIds = std::vector<std::string>;
  static constexpr int kFirstRefreshInterval = 8;  // seconds
  static constexpr std::chrono::seconds kPanelLoadLimit{25};

  // The shared device list, filters and day summaries: found in the locator at
  // construction (it must exist first).
  explicit CloudDeviceListLogic(widgets::AppDeviceLogic& deviceLogic) : ReplayDeviceListState(deviceLogic) {}
  virtual ~CloudDeviceListLogic() = default;

  // deviceLogic, the search text, the picker switches and the slide panel's fields are
  // ReplayDeviceListState's.
  core::Rx<bool> panelLoading{false};
  core::Rx<std::optional<QString>> panelErrorMessage;
  core::Rx<std::optional<QDateTime>> panelLastLoadedAt;
  core::RxMap<std::string, int> pendingRecordingQueryCounts;  // entries only while above 0
  int refreshInterval = kFirstRefreshInterval;  // seconds before the next periodic pass

  // The replayed day of every timeline; a floating picker closes after the pick.
  void selectSingleDate(const QDateTime& day);

  // Selects or deselects. An NVR is refused with a notice; a device without anything to
  // replay (status 1, no unverified message day) is ignored; a fifth is refused with
  // "选择限制".
  void toggleDeviceSelection(std::shared_ptr<model::DeviceModel> device);
  // Frees the device's colour slot and takes its marks off the calendar.
  void removeDeviceRecordingDates(const model::DeviceModel& device);
  // Brings the device's marks up to date from what is loaded; with `refresh` the cloud
  // summary is fetched first and, for a selected device, the replayed day reloaded and
  // its summary days examined.
  QCoro::Task<void> updateDateMark(std::shared_ptr<model::DeviceModel> device, bool refresh = false);
  // The refresh for every device of the shared list, all at once, none awaited.
  void updateAllCloudMark();
  bool isRecordingQueryPending(const std::string& deviceId) const;

  // The file panel of one device: slides in from `startOffset` after the next frame
  // and loads the day's files unless they were loaded less than 300 s ago.
  QCoro::Task<void> openFileListPanel(std::shared_ptr<model::DeviceModel> device, double startOffset);
  // Slides it out to `endOffset`; closed 260 ms later. An open meanwhile is ignored.
  void closeFileListPanel(double endOffset);
  // The day's files for the panel, for at most 25 s; a failure leaves the panel's error.
  QCoro::Task<void> loadPanelRecordings(std::shared_ptr<model::DeviceModel> device, bool automatic = false,
                                        bool showSuccessToast = false);
  QCoro::Task<void> retryPanelRecordings();

  // The periodic mark refresh: (re)starts the process's one loop, its first pass
  // refreshInterval seconds on.
  static void _setupPeriodicRefresh();
  static bool periodicRefreshRunning();
  // updateDateMark with `refresh`, counted in pendingRecordingQueryCounts meanwhile.
  QCoro::Task<void> _refreshDeviceRecordingsWithLoadingState(std::shared_ptr<model::DeviceModel> device);
  // Examines the device's summary days from the oldest until one holds something.
  QCoro::Task<void> _validateCloudSummaryDates(std::shared_ptr<model::DeviceModel> device);
  // Rewrites the device's entries of a day map from `days` (only a selected device has any).
  void _syncDeviceDateMap(core::RxMap<std::string, DeviceIds>& map, const model::DeviceModel& device,
                          const std::vector<QDateTime>& days);

 protected:
  // The panel's pending delays end with the controller; the loop ends when no list is
  // registered any more.
  void closeDeviceList();

 private:
  AppCloudPlayLogic& controller();
  const AppCloudPlayLogic& controller() const;
  void runMarkPass();
  static void schedulePeriodicPass();

};

}  // namespace pages
