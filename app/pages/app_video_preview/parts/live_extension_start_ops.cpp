/*
 * Adapts the start operations to the live page's parts, mostly by passing a call on with the
 * arguments an extension window needs. Methods that return a part's task directly do not wait
 * themselves; connectDevice and withdrawLivePreview are coroutines and do. The waiting cells and
 * preview positions reached here belong to the page, so a change made through them is seen by the
 * main window's code too.
 */
#include "pages/app_video_preview/parts/live_extension_start_ops.h"

#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/main_cell_allocator.h"
#include "pages/app_video_preview/nvr_channel_availability.h"
#include "pages/app_video_preview/parts/live_camera_play.h"
#include "pages/app_video_preview/parts/live_notification_entry.h"
#include "pages/app_video_preview/parts/live_nvr_play.h"
#include "pages/app_video_preview/parts/live_nvr_waiting_slots.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"

namespace pages {

bool LiveExtensionControllerStarts::isAutomaticReconnectSuppressed(const std::string& deviceId) const {
  return parts_.extensions.isAutomaticReconnectSuppressed(deviceId);
}

QCoro::Task<std::shared_ptr<model::DeviceDesktop>> LiveExtensionControllerStarts::waitForDesktopDevice(
    std::string deviceId) {
  return parts_.notificationEntry._waitForDesktopDevice(std::move(deviceId));
}

bool LiveExtensionControllerStarts::hasRetainedMainPreviewPosition(const std::string& deviceId) const {
  return parts_.state.cells.hasRetainedMainPreviewPosition(deviceId);
}

int LiveExtensionControllerStarts::normalLiveRequiredSlots(const std::string& deviceId) const {
  return parts_.allocator.normalLiveRequiredSlots(deviceId);
}

// The playable filter runs first, so the missing check gets only channels that can play.
uint64_t LiveExtensionControllerStarts::missingPlayableNvrChannels(model::DeviceDesktop& nvr, uint64_t mask) const {
  return parts_.nvrPlay._missingNvrChannelMask(nvr.ownDevice().id, parts_.nvrPlay._filterPlayableNvrMask(nvr, mask));
}

void LiveExtensionControllerStarts::setNvrWaitingSlot(model::DeviceDesktop& nvr, int channel, int position) {
  // A channel outside the NVR's list gives a null model instead of an out-of-range read; the
  // availability is then worked out from that null and the NVR itself.
  const model::DeviceModel* channelModel =
      channel >= 0 && channel < static_cast<int>(nvr.nvrList.size()) ? nvr.nvrList[static_cast<size_t>(channel)].get()
                                                                     : nullptr;
  parts_.waiting._setNvrWaitingSlot(nvr, channel, position, nvrChannelAvailability(channelModel, &nvr.ownDevice()));
}

bool LiveExtensionControllerStarts::releaseNvrWaitingSlot(int position, const std::string& deviceId) {
  const auto& waitingCells = parts_.state.livePreviewWaitingSlots.value();
  const auto found = waitingCells.find(position);
  // A cell that is not waiting, or waits for another device, is left alone, so a failed start
  // cannot release a wait that belongs to a different device.
  if (found == waitingCells.end() || found->second.deviceId != deviceId) return false;
  // Copied out, so the release does not work from a reference into the map that holds the waiting
  // cells.
  const LivePreviewWaitingSlot slot = found->second;
  // The false leaves out the notification; the caller releases several cells and then notifies
  // once.
  parts_.waiting._releaseNvrWaitingSlot(position, slot, false);
  return true;
}

void LiveExtensionControllerStarts::notifyNvrWaitingSlotsChanged() { parts_.waiting._notifyNvrWaitingSlotsChanged(); }

std::map<std::string, PackedInt32Dynamic>& LiveExtensionControllerStarts::previewPositions() {
  return parts_.state.previewPos;
}

QCoro::Task<void> LiveExtensionControllerStarts::connectDevice(std::shared_ptr<model::DeviceDesktop> device) {
  auto* provider = core::tryFind<model::IDeviceProvider>();
  // Without a provider or device this ends like a finished connect, and the start goes on to its
  // play call.
  if (!provider || !device) co_return;
  // The connect's result is dropped below, so a connect that fails without throwing shows only in
  // the outcome of the play call that follows.
  auto connecting = provider->connectDevice(device->ownDeviceModel(), true);
  (void)co_await std::move(connecting);
}

QCoro::Task<bool> LiveExtensionControllerStarts::startLivePlay(std::string deviceId, bool automaticReconnect) {
  LiveStartOptions options;
  // The cells were already reserved in the extension window, so the capacity check is turned off
  // for this start.
  options.checkCapacity = false;
  options.automaticReconnect = automaticReconnect;
  return parts_.cameraPlay.startLivePlay(std::move(deviceId), std::move(options));
}

QCoro::Task<bool> LiveExtensionControllerStarts::playNvrLiveStream(std::string deviceId, uint64_t liveMask,
                                                                   uint64_t resolutionMask) {
  return parts_.nvrPlay.playNvrLiveStream(std::move(deviceId), liveMask, resolutionMask, true, {}, false);
}

QCoro::Task<void> LiveExtensionControllerStarts::withdrawLivePreview(std::string deviceId,
                                                                     std::optional<uint64_t> nvrChannels) {
  // No mask means a camera, which is stopped as a whole; a mask, even 0, means an NVR.
  if (!nvrChannels) {
    auto stopping = parts_.cameraPlay.stopLivePlay(deviceId);
    co_await std::move(stopping);
    co_return;
  }
  // Stops one channel at a time, each awaited before the next: 0b101 stops channel 0, then channel
  // 2, and 0 stops nothing.
  for (int channel = 0; channel < 64; ++channel) {
    if (!((*nvrChannels >> channel) & 1)) continue;
    auto stopping = parts_.nvrPlay.stopNvrLiveStream(deviceId, channel);
    (void)co_await std::move(stopping);
  }
}

}  // namespace pages
