// The device-recording tab's state: what the device list, the calendar, the video
// panel, the timelines and the file panel show and change. Created once by the tab's
// controller and kept for its whole life.
// Device ids are the device-list ids (an NVR channel's is "<NVR id>_<channel>"); main
// device ids are a camera's id or an NVR's id, which all its channels share; day keys
// are year-month-day without leading zeros.
#pragma once

#include <QDateTime>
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
class RecordFileModel;
}  // namespace model
namespace player_binding {
class VideoControlState;
}
namespace video_grid {
class VideoLayoutManager;
}
namespace widgets {
class DeviceVideoSyncService;
}

namespace pages {

// What a device plays (`recordType`).
enum class LocalRecordSource {
  cardFile = 0,      // a memory-card recording file streamed from the device
  cardTimeline = 1,  // a memory-card timeline recording from a frame position
  cachedCopy = 2,    // the cached copy of a camera's recording
  nvrSlot = 3,       // an NVR channel's recording in one of the NVR's four replay slots
  nvrCachedCopy = 4, // an NVR channel's recording whose file is cached
};

class AppLocalPlayState {
 public:
  static constexpr const char* kTypeName = "AppLocalPlayState";
  static constexpr int kCellCount = 16;
  using DeviceIds = std::vector<std::string>;
  using Timeline = std::vector<widgets::RecordFileTimeline>;
  using RecordFiles = std::vector<std::shared_ptr<model::RecordFileModel>>;

  AppLocalPlayState();

  // The video panel.
  core::RxList<int> currentModeCurrentPage;  // per layout index, twelve 0
  video_grid::VideoLayoutManager* videoLayoutManager = nullptr;  // the panel's grid, owned by its view
  widgets::DeviceVideoSyncService* syncService = nullptr;        // process-wide, set by the controller
  core::Rx<player_binding::LayoutMode> currentLayoutMode{player_binding::LayoutMode::grid2x2};
  core::Rx<int> currentPage{0};
  core::RxList<int64_t> textureIds;  // sixteen -1 (player texture ids pass 2^31)
  core::Rx<int> selectedTextureIndex{0};
  core::RxList<int> selectedItems;
  core::Rx<std::optional<QDateTime>> selectDateTime;
  core::Rx<double> currentPlaySpeed{1.0};

  // Devices, days and timelines.
  core::RxMap<std::string, RecordFiles> recordings;
  core::RxMap<std::string, Timeline> allTimelineRecordings;
  core::RxMap<std::string, Timeline> timelineRecordings;  // the visible record types
  core::RxList<std::shared_ptr<model::DeviceModel>> selectedDevices;
  int maxSelectedDevices = 4;
  core::Rx<bool> showTimeline{true};
  core::RxMap<std::string, std::vector<QDateTime>> deviceRecordingDates;
  core::RxMap<std::string, DeviceIds> dateToDeviceMap;       // day key -> devices with card or NVR recordings
  core::RxMap<std::string, DeviceIds> dateToDeviceMapLocal;  // day key -> devices with cached copies
  core::RxMap<std::string, int> deviceColorIndices;
  core::RxMap<std::string, int64_t> deviceTempClientPtr;  // by main device id; never removed
  core::RxMap<std::string, bool> deviceLoadingStates;
  std::map<std::string, QDateTime> replayFileListLoadedAt;  // by device-day key
  core::RxMap<std::string, std::shared_ptr<player_binding::VideoControlState>> deviceControlStates;  // by main id
  core::RxMap<std::string, int> devicePlayProgress;  // second of the selected day
  std::map<std::string, std::string> currentPlayingFileName;
  const std::vector<int> colorIdx{0, 1, 2, 3, 4};
  core::Rx<std::set<int>> localReplayVisibleRecordTypes{std::set<int>{}};  // empty: every type

  // Caching and replay bookkeeping.
  std::map<std::string, std::shared_ptr<core::Rx<double>>> currentDownloadProgress;
  std::map<std::string, std::string> currentDownloadFileName;
  std::map<std::string, std::shared_ptr<core::Rx<int64_t>>> currentDownloadBytes;
  std::map<std::string, std::string> currentDownloadFilePath;
  std::string recordDir;
  std::map<std::string, int> clickPosSecTime;  // start offset into the recording last started
  std::map<std::string, LocalRecordSource> recordType;
  std::optional<bool> awaysCloseOtherAudioWhenOpenAudio;  // none: ask

  // The file panel's batch.
  core::Rx<std::set<std::string>> localReplayCheckedFileKeys{std::set<std::string>{}};
  core::Rx<bool> localReplayBatchCaching{false};
  core::Rx<bool> localReplayBatchExporting{false};
  core::Rx<bool> localReplayBatchCancelRequested{false};
  core::Rx<int> localReplayBatchDoneCount{0};
  core::Rx<int> localReplayBatchTotalCount{0};
  std::string localReplayLastExportDir;
};

}  // namespace pages
