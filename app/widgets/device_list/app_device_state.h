// The observable state of the device-list controller that the device lists, the
// replay calendars and the pages watch: the account's devices and their desktop
// entries, the filtered list, search and filters, refresh counter and the
// recording-day and cloud summaries per device id.
#pragma once

#include <QDateTime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "model/pc_utils/desktop_play_mode.h"
#include "widgets/device_list/device_filter.h"
#include "widgets/device_list/list_scroll_controller.h"

namespace model {
class DeviceModel;
class DeviceDesktop;
class CloudVideoGroupModel;
class CloudInfoModel;
}  // namespace model

namespace widgets {

using DayTextMap = std::map<std::string, std::vector<std::string>>;
using CloudGroupList = std::vector<std::shared_ptr<model::CloudVideoGroupModel>>;

class AppDeviceState {
 public:
  static constexpr const char* kTypeName = "AppDeviceState";

  AppDeviceState();
  ~AppDeviceState();
  AppDeviceState(const AppDeviceState&) = delete;
  AppDeviceState& operator=(const AppDeviceState&) = delete;

  // The account's devices in the provider's order (then the user's sort order).
  core::RxList<std::shared_ptr<model::DeviceModel>> devices;
  // The device selected in the list (null: none).
  core::Rx<std::shared_ptr<model::DeviceModel>> deviceModel;
  // One entry per element of devices, same order.
  core::RxList<std::shared_ptr<model::DeviceDesktop>> desktopDevices;
  // Position of the selected device in filteredDevices; -1 when it is not shown.
  core::Rx<int> selectedDeviceIndex{0};
  std::optional<bool> isSupportTurkish;
  // Search text per play mode ("" for each of the four at start).
  core::RxMap<model::DesktopPlayMode, std::string> searchKeyword;
  core::Rx<int> refreshTime{120};
  core::Rx<std::string> deviceTypeFilter;  // "" = no filter
  core::Rx<bool> isLoading{false};
  // The next NVR heartbeat re-reads that NVR's channel list while true.
  core::Rx<bool> refreshNvrDevices{true};
  std::optional<std::string> currentUserRecordDir;
  std::optional<std::string> currentUserCloudRecordDir;
  core::RxList<std::shared_ptr<model::DeviceDesktop>> filteredDevices;
  DayTextMap listDates;            // days with card (or NVR) recordings per device id
  DayTextMap listDatesLocal;       // days with locally cached card recordings
  DayTextMap listCloudDatesLocal;  // days with locally cached cloud recordings
  ListScrollController deviceListController;
  core::RxList<DeviceFilter> deviceFilters;
  core::Rx<std::string> selectedFilterId{"all"};
  core::RxMap<std::string, std::vector<QDateTime>> dateSourceCloud;
  core::RxMap<std::string, std::vector<QDateTime>> existDateSourceCloud;
  core::RxMap<std::string, std::vector<QDateTime>> messageDateSourceCloud;
  core::RxMap<std::string, std::vector<QDateTime>> traditionalExistDateSourceCloud;
  core::RxMap<std::string, bool> dateLoadingCloud;
  std::map<std::string, QDateTime> nearNowDay;
  core::RxMap<std::string, bool> support24HourCloud;
  core::RxMap<std::string, bool> supportTimeLine;
  core::RxMap<std::string, bool> cloudTimeLoading;
  core::RxMap<std::string, bool> deviceModelCloudState;
  core::RxMap<std::string, std::shared_ptr<model::CloudInfoModel>> cloudInfoModel;
  core::RxMap<std::string, bool> isExpiration;
  core::Rx<QDateTime> selectDateTime;
  core::RxMap<std::string, bool> selectExpiration;
  std::map<std::string, std::map<std::string, CloudGroupList>> filterMap;
  core::Rx<QDateTime> selectDateLocalPlay;
  core::RxMap<std::string, CloudGroupList> allRecordTimes;
  DayTextMap nvrChannelSummary;
};

}  // namespace widgets
