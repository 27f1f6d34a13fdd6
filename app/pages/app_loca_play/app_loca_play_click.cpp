#include "core/coro.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_click_offset.h"
#include "pages/app_loca_play/local_replay_file_state_controller.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

QCoro::Task<std::optional<int>> AppLocalPlayLogic::resolveRecordTimelineClickOffset(
    std::shared_ptr<model::DeviceModel> device, std::string fileName, int offset) {
  if (!device) co_return std::nullopt;
  auto self = core::guard(this);
  const std::string deviceId = appDeviceLogic.getNvrCompatibleInfo(*device).deviceId;
  const auto sameFile = [](const std::string& a, const std::string& b) {
    return !a.empty() && LocalReplayFileStateController::normalizeCacheMessageFileName(a) ==
                             LocalReplayFileStateController::normalizeCacheMessageFileName(b);
  };
  local_play::LocalClickOffsetFacts facts;
  if (const auto* files = state().recordings.find(deviceId)) {
    for (const auto& record : *files) {
      if (!record || record->recordName != fileName) continue;
      facts.listed = true;
      facts.hasTimeLine = record->timeLine != nullptr;
      break;
    }
  }
  if (!facts.listed) co_return offset;
  if (!facts.hasTimeLine) {
    auto checking = appDeviceLogic.checkRecordFileLocalExists(fileName + ".kq", deviceId);
    const std::optional<std::string> copy = co_await std::move(checking);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
    facts.cachedCopy = copy.has_value();
  }
  const AppLocalPlayState& page = state();
  const auto downloading = page.currentDownloadFileName.find(deviceId);
  if (downloading != page.currentDownloadFileName.end() && sameFile(downloading->second, fileName)) {
    const auto progress = page.currentDownloadProgress.find(deviceId);
    if (progress != page.currentDownloadProgress.end() && progress->second) facts.downloadingShare = progress->second->value();
  }
  if (const auto* entries = page.timelineRecordings.find(deviceId)) {
    for (const auto& entry : *entries) {
      if (entry.fileName != fileName) continue;
      if (entry.startTime < entry.endTime) facts.span = entry.endTime - entry.startTime;
      break;
    }
  }
  const auto playing = page.currentPlayingFileName.find(deviceId);
  facts.playingThisFile = playing != page.currentPlayingFileName.end() && sameFile(playing->second, fileName);
  co_return local_play::resolveLocalClickOffset(offset, facts);
}

}  // namespace pages
