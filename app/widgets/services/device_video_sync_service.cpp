#include "widgets/services/device_video_sync_service.h"

namespace widgets {

void DeviceVideoSyncService::switchPlayMode(DesktopPlayMode mode) { playMode.set(mode); }

}  // namespace widgets
