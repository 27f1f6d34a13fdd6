// The per-file cache state of the device-recording tab: which files of a device are
// being cached and which were cached while the tab lives, the timeline rows' progress
// and cached mark, the device's current download, and the batch file waiting for its
// end. It holds references into the controller's file-panel state and page state and
// owns nothing.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/rx.h"
#include "pages/app_loca_play/app_loca_play_state.h"
#include "widgets/file_panel/file_panel_control_state.h"

namespace pages {

class LocalReplayFileStateController {
 public:
  using Timelines = core::RxMap<std::string, AppLocalPlayState::Timeline>;
  using Progresses = std::map<std::string, std::shared_ptr<core::Rx<double>>>;
  using Names = std::map<std::string, std::string>;

  LocalReplayFileStateController(widgets::ReplayTimelineFilePanelControlState& controlState, Timelines& timelineRecordings,
                                 Progresses& currentDownloadProgress, Names& currentDownloadFileName);

  static std::string normalizeCacheMessageFileName(const std::string& name);
  // False when `b` is empty, else whether both name one file.
  static bool isSameBatchFileName(const std::string& a, const std::string& b);

  // Moves the file between the device's in-progress and completed sets by event name.
  void updateCacheMessageState(const std::string& deviceId, const std::string& event, const std::string& fileName);
  void markCacheRequestStarted(const std::string& deviceId, const std::string& fileName);
  void markCacheRequestFailed(const std::string& deviceId, const std::string& fileName);
  bool isDeviceCachingInProgress(const std::string& deviceId) const;
  bool isTargetFileCaching(const std::string& deviceId, const std::string& fileName) const;

  // Shows `progress` on the file's rows (1 and the cached mark with `doneDownload`); with
  // an empty device id on every device's rows.
  void updateCachedTimelineFiles(const std::string& fileName, bool clearActiveName, bool doneDownload,
                                 const std::string& deviceId, double progress);
  // The file is no longer the device's download; its row's progress goes back to 0
  // unless it is cached.
  void clearCacheActiveStateByMessage(const std::string& deviceId, const std::string& fileName);
  // An end event of the main id's batch file completes its wait.
  void notifyBatchFileStatusByMessage(const std::string& mainId, const std::string& fileName, bool done, bool success);

 private:
  std::shared_ptr<core::Rx<double>>& progressOf(const std::string& deviceId);
  void setProgressWhenPresent(const std::string& deviceId, double value);

  widgets::ReplayTimelineFilePanelControlState& controlState_;
  Timelines& timelineRecordings_;
  Progresses& currentDownloadProgress_;
  Names& currentDownloadFileName_;
};

}  // namespace pages
