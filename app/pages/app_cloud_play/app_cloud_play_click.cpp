#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_click_offset.h"
#include "pages/app_cloud_play/cloud_replay_values.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

QCoro::Task<std::optional<int>> AppCloudPlayLogic::resolveCloudTimelineClickOffset(
    std::shared_ptr<model::DeviceModel> device, widgets::RecordFileTimeline entry, int offset) {
  if (!device) co_return std::nullopt;
  auto self = core::guard(this);
  const std::string deviceId = device->id;
  cloud_play::ClickOffsetFacts facts;
  if (cloud_play::clickOffsetNeedsCachedCopyCheck(entry, offset)) {
    auto checking = deviceLogic.checkRecordFileLocalExists(entry.fileName, deviceId, true);
    const std::optional<std::string> copy = co_await std::move(checking);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
    facts.cachedCopy = copy.has_value();
  }
  const auto name = state().currentDownloadFileName.find(deviceId);
  if (name != state().currentDownloadFileName.end() && !name->second.empty() &&
      cloud_play::isTargetFileName(name->second, entry.fileName)) {
    const auto progress = state().currentDownloadProgress.find(deviceId);
    facts.downloadingShare =
        progress != state().currentDownloadProgress.end() && progress->second ? progress->second->value() : 0.0;
  }
  const bool* seeks = deviceLogic.state().supportTimeLine.find(deviceId);
  facts.supportTimeLine = seeks && *seeks;
  const std::string playing = currentCloudReplayPlayingFileName(*device);
  facts.playingThisFile = !playing.empty() && cloud_play::isTargetFileName(playing, entry.fileName);
  co_return cloud_play::resolveClickOffset(entry, offset, facts);
}

std::optional<cloud_play::CloudReplayCommandResult> AppCloudPlayLogic::_ensureCloudReplayDeviceSelected(
    std::shared_ptr<model::DeviceModel> device) {
  if (!device) return std::nullopt;
  const std::string id = device->id;
  if (isDeviceSelected(id)) return std::nullopt;
  auto& state = this->state();
  if (static_cast<int>(state.selectedDevices.size()) >= state.maxSelectedDevices) {
    const QString message = shell::trParams("云回放最多同时选择 @count 台设备，请先取消其它设备后重试。",
                                            {{"count", QString::number(state.maxSelectedDevices)}});
    return cloud_play::CloudReplayCommandResult::failure(
        "cloud_replay_selection_limit", message.toStdString(),
        nlohmann::ordered_json{{"deviceId", id}, {"deviceName", device->name.value()}});
  }
  state.selectedDevices.add(device);
  assignDeviceColorIndex(id);
  core::launch(_refreshDeviceRecordingsWithLoadingState(device), "cloud replay selection for a command");
  return std::nullopt;
}

}  // namespace pages
