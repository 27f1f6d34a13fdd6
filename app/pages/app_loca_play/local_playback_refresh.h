// The live page's refresh of the device-recording tab after it saved a live recording:
// makes the tab's controller (kept for the process) when none is registered, then
// reloads the device's day and recording days on it.
#pragma once

#include "pages/app_video_preview/standins/live_page_other_services.h"

namespace pages {

class LocalPlaybackRecordingsRefresh final : public LocalPlaybackRefresh {
 public:
  QCoro::Task<void> refreshDeviceRecordings(std::shared_ptr<model::DeviceModel> device) override;
};

}  // namespace pages
