// What the two playback tabs' file-panel adapters answer alike: the tab state's lists,
// playback controls, batch flags and download fields handed over as they are (not
// copied), the controller's panel control state, the cache scale 1, the panel's four
// questions (replay_file_panel_dialogs.h; the folder dialog named after the tab) and
// its notes as a 2 s snack. Each tab's adapter derives from it with its own answers.
#pragma once

#include "widgets/file_panel/file_panel_adapter.h"

namespace pages {

struct ReplayTabFilePanelFields {
  QString prefix;  // "cloud", "local": the folder dialog's object names
  core::RxMap<std::string, widgets::RecordFileList>& timelineRecordings;
  core::RxMap<std::string, bool>& deviceLoadingStates;
  core::RxMap<std::string, std::shared_ptr<player_binding::VideoControlState>>& deviceControlStates;
  core::Rx<std::set<std::string>>& checkedFileKeys;
  core::Rx<bool>& batchCaching;
  core::Rx<bool>& batchExporting;
  core::Rx<bool>& batchCancelRequested;
  core::Rx<int>& batchDoneCount;
  core::Rx<int>& batchTotalCount;
  std::string& lastExportDir;
  widgets::ReplayTimelineFilePanelControlState& controlState;
  const std::map<std::string, std::string>& currentDownloadFileName;
  const std::map<std::string, std::shared_ptr<core::Rx<double>>>& currentDownloadProgress;
};

class ReplayTabFilePanelAdapter : public widgets::ReplayTimelineFilePanelAdapter {
 public:
  explicit ReplayTabFilePanelAdapter(ReplayTabFilePanelFields fields) : fields_(std::move(fields)) {}

  core::RxMap<std::string, widgets::RecordFileList>& timelineRecordings() override {
    return fields_.timelineRecordings;
  }
  core::RxMap<std::string, bool>& deviceLoadingStates() override { return fields_.deviceLoadingStates; }
  const std::map<std::string, std::shared_ptr<player_binding::VideoControlState>>& deviceControlStates() override {
    return fields_.deviceControlStates.value();
  }

  core::Rx<std::set<std::string>>& checkedFileKeys() override { return fields_.checkedFileKeys; }
  core::Rx<bool>& batchCaching() override { return fields_.batchCaching; }
  core::Rx<bool>& batchExporting() override { return fields_.batchExporting; }
  core::Rx<bool>& batchCancelRequested() override { return fields_.batchCancelRequested; }
  core::Rx<int>& batchDoneCount() override { return fields_.batchDoneCount; }
  core::Rx<int>& batchTotalCount() override { return fields_.batchTotalCount; }
  std::string& lastExportDir() override { return fields_.lastExportDir; }

  widgets::ReplayTimelineFilePanelControlState& controlState() override { return fields_.controlState; }
  const std::map<std::string, std::string>& currentDownloadFileName() override {
    return fields_.currentDownloadFileName;
  }
  const std::map<std::string, std::shared_ptr<core::Rx<double>>>& currentDownloadProgress() override {
    return fields_.currentDownloadProgress;
  }
  double cacheProgressTotalScale() override { return 1.0; }

  QCoro::Task<std::optional<std::string>> askDirectory(std::string initialFolder) override;
  QCoro::Task<std::optional<bool>> confirmCreateDirectory(std::string folder) override;
  QCoro::Task<std::optional<bool>> confirmDeleteCachedFile() override;
  QCoro::Task<std::optional<bool>> confirmBatchCacheLargeSelection() override;
  void showToast(const QString& title, const QString& message) override;

 private:
  ReplayTabFilePanelFields fields_;
};

}  // namespace pages
