/*
 * Gives the live page null-tolerant lookups in two shared stores, the device list and the sync
 * service's cell map, with -1 or an empty list standing for a missing entry.
 */
#include "pages/app_video_preview/live_device_lookup.h"

#include "device/camera_device/camera_device.h"
#include "model/view_model/device_info.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "stores/device_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

std::shared_ptr<model::DeviceInfo> listedLiveDevice(const std::string& deviceId) {
  return stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(deviceId);
}

int64_t liveClientHandle(const std::shared_ptr<model::DeviceInfo>& info) {
  if (!info || !info->device()) return -1;
  return info->device()->clientPtr().value_or(-1);
}

// Answers a copy, so a caller can walk the ids while the sync map changes. An unknown device gives
// an empty list.
std::vector<int64_t> liveCellsOfDevice(const std::string& deviceId) {
  const auto* cells = LivePageSources::sync().deviceIdToVideoMapLivePlay.find(deviceId);
  return cells ? *cells : std::vector<int64_t>{};
}

}  // namespace pages
