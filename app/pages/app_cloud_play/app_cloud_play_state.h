// The cloud playback tab's state: what the device list, the calendar, the video panel,
// the timelines and the file panel show and change. Created once by the tab's
// controller and kept for its whole life; closing the tab leaves it as it is.
// Device ids are the device-list ids; day keys are year-month-day without leading
// zeros; device-day keys are the device id, "-" and the day key.
#pragma once

#include <QDateTime>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/rx.h"
#include "player_binding/player_modes.h"
#include "widgets/timeline/record_file_timeline.h"

namespace model {
class DeviceModel;
class MessageModel;
}  // namespace model
namespace player_binding {
class VideoControlState;
}
namespace video_grid {
class VideoLayoutManager;
}

namespace pages {

class AppCloudPlayState {
 public:
  static constexpr const char* kTypeName = "AppCloudPlayState";
  static constexpr int kCellCount = 16;
  using DeviceIds = std::vector<std::string>;
  using DayMarks = std::map<std::string, DeviceIds>;  // day key -> devices
  using Timeline = std::vector<widgets::RecordFileTimeline>;
  using Messages = std::vector<std::shared_ptr<model::MessageModel>>;

  AppCloudPlayState();

  // Devices and days.
  core::RxList<std::shared_ptr<model::DeviceModel>> selectedDevices;
  core::RxList<int> currentModeCurrentPage;  // per layout index, twelve 0
  int maxSelectedDevices = 4;
  core::RxMap<std::string, DeviceIds> dateToDeviceMap;
  core::RxMap<std::string, DeviceIds> hiddenCloudDateToDeviceMap;
  std::map<std::string, std::map<std::string, bool>> cloudDateValidationResults;
  std::set<std::string> cloudSummaryValidatedDevices;
  std::set<std::string> cloudSummaryValidatingDevices;
  core::RxMap<std::string, DeviceIds> dateToDeviceMapLocal;
  core::RxMap<std::string, std::vector<std::string>> deviceRecordingDates;
  core::Rx<QDateTime> selectDate;
  core::RxMap<std::string, int> deviceColorIndices;

  // The video panel.
  video_grid::VideoLayoutManager* videoLayoutManager = nullptr;  // the panel's grid, owned by its view
  core::Rx<player_binding::LayoutMode> currentLayoutMode{player_binding::LayoutMode::grid2x2};
  core::Rx<int> selectedTextureIndex{0};
  core::Rx<int> currentPage{0};
  core::RxList<int64_t> textureIds;  // sixteen -1 (the player's ids pass 2^31)
  core::RxList<int> selectedItems;
  core::Rx<bool> showTimeline{true};

  // Timeline categories.
  core::Rx<bool> showImageMessageTimeline{true};
  const std::vector<int> cloudReplayCategoryIdx{0, 1, 2, 3, 4};
  core::Rx<std::set<int>> cloudReplayVisibleCategories{std::set<int>{0, 1, 2, 3, 4}};

  // Playback and downloads.
  core::RxMap<std::string, int> devicePlayProgress;  // second of the selected day
  std::map<std::string, std::shared_ptr<core::Rx<double>>> currentDownloadProgress;
  std::map<std::string, std::string> currentDownloadFileName;
  std::map<std::string, int64_t> currentDownloadBytes;
  core::RxMap<std::string, int64_t> deviceTempClientPtr;
  core::RxMap<std::string, bool> deviceLoadingStates;
  std::map<std::string, QDateTime> replayFileListLoadedAt;  // by device-day key
  core::RxMap<std::string, std::shared_ptr<player_binding::VideoControlState>> deviceControlStates;
  std::map<std::string, int> recordType;

  // Timelines.
  core::RxMap<std::string, Timeline> allTimelineRecordings;
  core::RxMap<std::string, Timeline> timelineRecordings;  // the visible categories
  std::string recordDir;
  std::optional<bool> awaysCloseOtherAudioWhenOpenAudio;  // none: ask
  core::RxMap<std::string, Messages> allMessageRecordTimes;
  core::RxMap<std::string, bool> cloudMessageTimeLoading;
  std::map<std::string, std::map<std::string, Messages>> filterMessageMap;  // device -> device-day key -> messages

  // The file panel's batch.
  core::Rx<std::set<std::string>> cloudReplayCheckedFileKeys{std::set<std::string>{}};
  core::Rx<bool> cloudReplayBatchCaching{false};
  core::Rx<bool> cloudReplayBatchExporting{false};
  core::Rx<bool> cloudReplayBatchCancelRequested{false};
  core::Rx<int> cloudReplayBatchDoneCount{0};
  core::Rx<int> cloudReplayBatchTotalCount{0};
  std::string cloudReplayLastExportDir;
};

}  // namespace pages
