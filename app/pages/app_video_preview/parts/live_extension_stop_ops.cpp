/*
 * Passes each operation of a window's stop to the one live-page part that carries it out, adding
 * no decisions and no state. The stop and sound tasks are returned without being awaited here, so
 * the caller waits for them and receives their exceptions.
 */
#include "pages/app_video_preview/parts/live_extension_stop_ops.h"

#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_video_preview/facets/the_right_logic.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/parts/live_camera_play.h"
#include "pages/app_video_preview/parts/live_nvr_play.h"
#include "pages/app_video_preview/parts/live_player_events.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"

namespace pages {

int LiveExtensionControllerStops::advancePlayAllBatch() { return parts_.reconnect.advancePlayAllBatch(); }

void LiveExtensionControllerStops::clearDeferredPlayAllTasks() { parts_.reconnect._clearDeferredPlayAllTasks(); }

// The leaving window goes along with the device id, so the reconnect part knows which window the
// device is being dropped from.
void LiveExtensionControllerStops::forgetReconnect(const std::string& deviceId,
                                                   const LiveExtensionWindowContext& leaving) {
  parts_.reconnect.abandonReconnect(deviceId, leaving);
}

// May be null; the window stop then skips the NVR masks of that device.
std::shared_ptr<model::DeviceDesktop> LiveExtensionControllerStops::desktopOf(const std::string& deviceId) {
  return parts_.devices.getDModelById(deviceId);
}

// One bit per channel; the window stop compares it with the live mask to decide whether the whole
// NVR still plays.
uint64_t LiveExtensionControllerStops::playableNvrMask(const model::DeviceDesktop& nvr) const {
  return parts_.right._buildPlayableNvrMask(nvr);
}

QCoro::Task<bool> LiveExtensionControllerStops::stopNvrLiveStream(std::string deviceId, int channel) {
  return parts_.nvrPlay.stopNvrLiveStream(std::move(deviceId), channel);
}

// A closing window passes false for onlyStopCgi; a texture that was lost while its window stays
// open passes true.
QCoro::Task<void> LiveExtensionControllerStops::stopLivePlay(std::string deviceId, bool onlyStopCgi) {
  return parts_.cameraPlay.stopLivePlay(std::move(deviceId), onlyStopCgi);
}

QCoro::Task<void> LiveExtensionControllerStops::closeAudio(std::string deviceId, std::vector<int64_t> textures) {
  return parts_.sound.closeAudio(std::move(deviceId), std::move(textures));
}

void LiveExtensionControllerStops::initePrimaryControlState(player_binding::VideoControlState& control,
                                                            model::DeviceDesktop& desktop, int channel) {
  parts_.playerEvents._initePrimaryVideoControlState(control, desktop, channel);
}

}  // namespace pages
