// The ports of the device-recording tab's cache, readiness and batch parts, filled from
// the real services: the device list and device store, the player, the sync service,
// the device commands, the replay engine's NVR slots and the tab's dialogs.
#pragma once

#include "pages/app_loca_play/local_batch_download.h"
#include "pages/app_loca_play/local_cache_readiness.h"
#include "pages/app_loca_play/local_record_cache.h"

namespace player_binding {
class AppPlayerDesktop;
}
namespace widgets {
class AppDeviceLogic;
class DeviceVideoSyncService;
}  // namespace widgets

namespace pages::local_play {

class LocalReplayEngine;

LocalRecordCachePorts recordCachePortsOf(widgets::AppDeviceLogic& devices, player_binding::AppPlayerDesktop& player,
                                         widgets::DeviceVideoSyncService& sync, LocalReplayEngine& engine);
LocalCacheReadinessPorts cacheReadinessPortsOf(widgets::AppDeviceLogic& devices);
LocalBatchPorts batchPortsOf(widgets::AppDeviceLogic& devices);

}  // namespace pages::local_play
