/*
 * Keeps the one shown device in step with the view state and prepares its recordings when the
 * panel opens. onInit() and updateDevices() both publish the device and then sync the download
 * progress; onInit() goes on to prepareDialogDevices(), which awaits the adapter's loading around
 * a merge of the recording dates.
 */
#include "widgets/file_panel/replay_timeline_file_panel_logic.h"

#include <algorithm>

#include "core/coro.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"

namespace widgets {

ReplayTimelineFilePanelLogic::ReplayTimelineFilePanelLogic(ReplayTimelineFilePanelViewState& viewState,
                                                           std::shared_ptr<ReplayTimelineFilePanelAdapter> adapter,
                                                           std::vector<FilePanelDevice> devices)
    : viewState_(viewState),
      adapter_(std::move(adapter)),
      _devices(std::move(devices)),
      status_(*adapter_),
      navigation_(viewState_, status_),
      actions_(viewState_, status_, navigation_) {}

std::vector<FilePanelDevice> ReplayTimelineFilePanelLogic::displayDevices() const {
  // A null first device counts as none, so the list holds one device or is empty.
  if (auto device = singleDevice()) return {device};
  return {};
}

void ReplayTimelineFilePanelLogic::syncSingleDeviceRx() { viewState_.singleDeviceRx.assign(displayDevices()); }

void ReplayTimelineFilePanelLogic::updateDevices(std::vector<FilePanelDevice> devices) {
  _devices = std::move(devices);
  syncSingleDeviceRx();
  syncActiveDownloadProgress();
}

QCoro::Task<void> ReplayTimelineFilePanelLogic::onInit() {
  syncSingleDeviceRx();
  syncActiveDownloadProgress();
  if (singleDevice()) co_await prepareDialogDevices();
}

QCoro::Task<void> ReplayTimelineFilePanelLogic::prepareDialogDevices() {
  // Held for the whole coroutine, so updateDevices() during an await can't change which device is
  // being prepared.
  FilePanelDevice device = singleDevice();
  if (!device) co_return;
  auto self = core::guard(this);
  const bool refresh = adapter_->shouldAutoRefreshOnOpen(*device);
  if (refresh && device->data && device->data->type() == "NVR") {
    co_await adapter_->updateNvrSummary(device);
    CORE_GUARD_OR_RETURN(self);
  }
  // Runs with or without a refresh, and after the summary await because it reads the adapter's
  // dates.
  refreshDeviceRecordingDates(*device);
  if (refresh) {
    co_await adapter_->loadDeviceRecordings(device);
    CORE_GUARD_OR_RETURN(self);
  }
}

void ReplayTimelineFilePanelLogic::refreshDeviceRecordingDates(const model::DeviceModel& device) {
  const std::string id = adapter_->deviceIdOf(device);
  const auto local = adapter_->getRecordTypeSearchDate(id, true);
  const auto remote = adapter_->getRecordTypeSearchDate(id, false);
  std::vector<std::string> days;
  // Keeps first-seen order: stored {A, B}, remote {B, C} and local {A, D} give A, B, C, D.
  auto add = [&days](const std::vector<std::string>& more) {
    for (const auto& day : more) {
      if (std::find(days.begin(), days.end(), day) == days.end()) days.push_back(day);
    }
  };
  // The stored days are copied out before put() replaces that entry, so this merge only adds days.
  if (const auto* stored = adapter_->deviceRecordingDates().find(id)) add(*stored);
  if (remote) add(*remote);
  if (local) add(*local);
  adapter_->deviceRecordingDates().put(id, std::move(days));
}

}  // namespace widgets
