// What the page's parts ask of it (their small interfaces back), each answered by the
// page's own operation.
#include "pages/app_video_preview/app_video_preview_logic.h"

namespace pages {

using DesktopPtr = std::shared_ptr<model::DeviceDesktop>;

// ---- reconnects and play all (LiveReconnectPlay) ----

QCoro::Task<bool> AppVideoPreviewLogic::startCamera(std::string deviceId, bool automaticReconnect) {
  LiveStartOptions options;
  options.automaticReconnect = automaticReconnect;
  return startLivePlay(std::move(deviceId), std::move(options));
}

QCoro::Task<bool> AppVideoPreviewLogic::restartReconnectedNvrChannels(std::string deviceId, uint64_t mask,
                                                                      uint64_t streamMask) {
  return restartWaitingNvrChannels(std::move(deviceId), mask, streamMask);  // the same quiet restart
}

QCoro::Task<void> AppVideoPreviewLogic::stopCamera(std::string deviceId) { return stopLivePlay(std::move(deviceId)); }

QCoro::Task<void> AppVideoPreviewLogic::switchNvrPlayAll(DesktopPtr nvr, bool on) {
  return right_->toggledPlayAllSubNvrChannels(std::move(nvr), on);
}

QCoro::Task<void> AppVideoPreviewLogic::stopAllDevices(std::vector<DesktopPtr> devices) {
  return cameraPlay_->_stopAllLivePlayDevices(std::move(devices));
}

// ---- the stream quality (LiveQualityPlay) ----

QCoro::Task<bool> AppVideoPreviewLogic::restartNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) {
  return nvrPlay_->playNvrLiveStream(std::move(deviceId), mask, streamMask);
}

int AppVideoPreviewLogic::livePreviewCellsPerPage() const { return selection_->_livePreviewCellsPerPage(); }

// ---- the time limit (LiveTimeLimitPlay) ----

QCoro::Task<bool> AppVideoPreviewLogic::pauseTimedOutDevice(std::string deviceId) {
  return reconnect_->switchPause(std::move(deviceId), true);
}

QCoro::Task<void> AppVideoPreviewLogic::stopTimedOutDevice(std::string deviceId) {
  return stopLivePlay(std::move(deviceId), false, -1);
}

QCoro::Task<bool> AppVideoPreviewLogic::replayCamera(std::string deviceId) {
  return startLivePlay(std::move(deviceId));
}

QCoro::Task<bool> AppVideoPreviewLogic::replayNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) {
  return nvrPlay_->playNvrLiveStream(std::move(deviceId), mask, streamMask);
}

// (also what the waiting cells ask)
void AppVideoPreviewLogic::syncNvrPlayAll(model::DeviceDesktop& nvr) { right_->syncNvrPlayAllState(nvr, std::nullopt); }

// ---- the notification entry (LiveNotificationOpening) ----

QCoro::Task<void> AppVideoPreviewLogic::selectNotifiedRow(DesktopPtr entry, int index, bool startPreview,
                                                          std::optional<int> channel) {
  return right_->onDeviceSelected(std::move(entry), index, startPreview, channel);
}

QCoro::Task<bool> AppVideoPreviewLogic::playNotifiedNvrChannel(DesktopPtr nvr, int channel) {
  return right_->playNvrSubChannel(channel, std::move(nvr), true);
}

QCoro::Task<void> AppVideoPreviewLogic::playAllNotifiedNvrChannels(DesktopPtr nvr) {
  return right_->toggledPlayAllSubNvrChannels(std::move(nvr), true);
}

QCoro::Task<bool> AppVideoPreviewLogic::focusNotifiedCell(std::string deviceId, std::optional<int> channel) {
  return selection_->_focusLivePreviewTexture(std::move(deviceId), channel);
}

// ---- the waiting cells (LiveNvrWaitingPlay) ----

QCoro::Task<bool> AppVideoPreviewLogic::restartWaitingNvrChannels(std::string deviceId, uint64_t mask,
                                                                  uint64_t streamMask) {
  return nvrPlay_->playNvrLiveStream(std::move(deviceId), mask, streamMask, true, {}, false);
}

// ---- NVR live play (LiveNvrPlayRequests; its play-all mark is syncNvrPlayAll above) ----

QCoro::Task<bool> AppVideoPreviewLogic::waitForPlayerStart() { return _waitForPlayerStart(); }

void AppVideoPreviewLogic::loadSavedPreviewPositions(const std::string& deviceId) {
  cameraPlay_->loadSavedPreviewPositions(deviceId);
}

// ---- drops (LiveDropPlay) ----

QCoro::Task<bool> AppVideoPreviewLogic::startDroppedCamera(std::string deviceId, int position, std::set<int> allowed) {
  LiveStartOptions options;
  options.allowExtensionWindow = false;
  options.fixedChannelPositions = std::vector<int>{position};
  options.allowedSavedConflictPositions = std::move(allowed);
  return startLivePlay(std::move(deviceId), std::move(options));
}

// ---- the list selection (LiveSelectionPaging) ----

QCoro::Task<void> AppVideoPreviewLogic::turnToPage(int page, LayoutMode layout) {
  return turnLivePage ? turnLivePage(page, layout) : lift_->updatePlayerPage(page, layout);
}

// ---- the list selection's rows (LiveRowSelection, also the device list's) ----

void AppVideoPreviewLogic::syncSelectItems(std::shared_ptr<model::DeviceModel> device, int row,
                                           bool invalidatePendingSelection, std::optional<int> preferredGlobalIndex) {
  selection_->syncSelectItems(std::move(device), row, invalidatePendingSelection, preferredGlobalIndex);
}

void AppVideoPreviewLogic::syncSelectSubItems(DesktopPtr entry, int row, int channel, bool invalidatePendingSelection,
                                              std::optional<int> preferredGlobalIndex) {
  selection_->syncSelectSubItems(std::move(entry), row, channel, invalidatePendingSelection, preferredGlobalIndex);
}

}  // namespace pages
