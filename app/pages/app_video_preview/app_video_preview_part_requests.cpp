// What the page's parts ask of it (their small interfaces back), each answered by the
// page's own part or operation.
#include "pages/app_video_preview/app_video_preview_part_requests.h"

#include "pages/app_video_preview/parts/live_extension_main.h"

#include "pages/app_video_preview/app_video_preview_logic.h"

namespace pages {

using DesktopPtr = std::shared_ptr<model::DeviceDesktop>;

// ---- reconnects and play all (LiveReconnectPlay) ----

QCoro::Task<bool> AppVideoPreviewRequests::startCamera(std::string deviceId, bool automaticReconnect) {
  LiveStartOptions options;
  options.automaticReconnect = automaticReconnect;
  return page_.startLivePlay(std::move(deviceId), std::move(options));
}

QCoro::Task<bool> AppVideoPreviewRequests::restartReconnectedNvrChannels(std::string deviceId, uint64_t mask,
                                                                      uint64_t streamMask) {
  return restartWaitingNvrChannels(std::move(deviceId), mask, streamMask);  // the same quiet restart
}

QCoro::Task<void> AppVideoPreviewRequests::stopCamera(std::string deviceId) { return page_.stopLivePlay(std::move(deviceId)); }

QCoro::Task<void> AppVideoPreviewRequests::switchNvrPlayAll(DesktopPtr nvr, bool on) {
  return page_.right().toggledPlayAllSubNvrChannels(std::move(nvr), on);
}

QCoro::Task<void> AppVideoPreviewRequests::stopAllDevices(std::vector<DesktopPtr> devices) {
  return page_.cameraPlay()._stopAllLivePlayDevices(std::move(devices));
}

// ---- the stream quality (LiveQualityPlay) ----

QCoro::Task<bool> AppVideoPreviewRequests::restartNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) {
  return page_.nvrPlay().playNvrLiveStream(std::move(deviceId), mask, streamMask);
}

int AppVideoPreviewRequests::livePreviewCellsPerPage() const { return page_.selection()._livePreviewCellsPerPage(); }

// ---- the time limit (LiveTimeLimitPlay) ----

QCoro::Task<bool> AppVideoPreviewRequests::pauseTimedOutDevice(std::string deviceId) {
  return page_.reconnect().switchPause(std::move(deviceId), true);
}

QCoro::Task<void> AppVideoPreviewRequests::stopTimedOutDevice(std::string deviceId) {
  return page_.stopLivePlay(std::move(deviceId), false, -1);
}

QCoro::Task<bool> AppVideoPreviewRequests::replayCamera(std::string deviceId) {
  return page_.startLivePlay(std::move(deviceId));
}

QCoro::Task<bool> AppVideoPreviewRequests::replayNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) {
  return page_.nvrPlay().playNvrLiveStream(std::move(deviceId), mask, streamMask);
}

// (also what the waiting cells ask)
void AppVideoPreviewRequests::syncNvrPlayAll(model::DeviceDesktop& nvr) { page_.right().syncNvrPlayAllState(nvr, std::nullopt); }

QCoro::Task<void> AppVideoPreviewRequests::syncExtensionTextureState(DesktopPtr entry, int oldTexture, int newTexture,
                                                                    int channel) {
  auto* stop = page_.extensionMain().windowStop();
  if (!stop) co_return;
  auto syncing = stop->_syncExtensionTextureState(std::move(entry), oldTexture, newTexture, channel);
  co_await std::move(syncing);
}

void AppVideoPreviewRequests::handleDetachedTextureOverlayState(int texture) {
  if (auto* stop = page_.extensionMain().windowStop()) stop->_handleDetachedTextureOverlayState(texture);
}

// ---- the notification entry (LiveNotificationOpening) ----

QCoro::Task<void> AppVideoPreviewRequests::selectNotifiedRow(DesktopPtr entry, int index, bool startPreview,
                                                          std::optional<int> channel) {
  return page_.right().onDeviceSelected(std::move(entry), index, startPreview, channel);
}

QCoro::Task<bool> AppVideoPreviewRequests::playNotifiedNvrChannel(DesktopPtr nvr, int channel) {
  return page_.right().playNvrSubChannel(channel, std::move(nvr), true);
}

QCoro::Task<void> AppVideoPreviewRequests::playAllNotifiedNvrChannels(DesktopPtr nvr) {
  return page_.right().toggledPlayAllSubNvrChannels(std::move(nvr), true);
}

QCoro::Task<bool> AppVideoPreviewRequests::focusNotifiedCell(std::string deviceId, std::optional<int> channel) {
  return page_.selection()._focusLivePreviewTexture(std::move(deviceId), channel);
}

// ---- the waiting cells (LiveNvrWaitingPlay) ----

QCoro::Task<bool> AppVideoPreviewRequests::restartWaitingNvrChannels(std::string deviceId, uint64_t mask,
                                                                  uint64_t streamMask) {
  return page_.nvrPlay().playNvrLiveStream(std::move(deviceId), mask, streamMask, true, {}, false);
}

// ---- NVR live play (LiveNvrPlayRequests; its play-all mark is syncNvrPlayAll above) ----

QCoro::Task<bool> AppVideoPreviewRequests::waitForPlayerStart() { return page_._waitForPlayerStart(); }

void AppVideoPreviewRequests::loadSavedPreviewPositions(const std::string& deviceId) {
  page_.cameraPlay().loadSavedPreviewPositions(deviceId);
}

// ---- drops (LiveDropPlay) ----

QCoro::Task<bool> AppVideoPreviewRequests::startDroppedCamera(std::string deviceId, int position, std::set<int> allowed) {
  LiveStartOptions options;
  options.allowExtensionWindow = false;
  options.fixedChannelPositions = std::vector<int>{position};
  options.allowedSavedConflictPositions = std::move(allowed);
  return page_.startLivePlay(std::move(deviceId), std::move(options));
}

// ---- the list selection (LiveSelectionPaging) ----

QCoro::Task<void> AppVideoPreviewRequests::turnToPage(int page, LayoutMode layout) {
  return page_.turnLivePage ? page_.turnLivePage(page, layout) : page_.lift().updatePlayerPage(page, layout);
}

// ---- the list selection's rows (LiveRowSelection, also the device list's) ----

void AppVideoPreviewRequests::syncSelectItems(std::shared_ptr<model::DeviceModel> device, int row,
                                           bool invalidatePendingSelection, std::optional<int> preferredGlobalIndex) {
  page_.selection().syncSelectItems(std::move(device), row, invalidatePendingSelection, preferredGlobalIndex);
}

void AppVideoPreviewRequests::syncSelectSubItems(DesktopPtr entry, int row, int channel, bool invalidatePendingSelection,
                                              std::optional<int> preferredGlobalIndex) {
  page_.selection().syncSelectSubItems(std::move(entry), row, channel, invalidatePendingSelection, preferredGlobalIndex);
}

}  // namespace pages
