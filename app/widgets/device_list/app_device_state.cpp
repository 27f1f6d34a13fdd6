#include "widgets/device_list/app_device_state.h"

#include "core/clock.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/cloud_video_group_model.h"
#include "model/view_model/device_model.h"

namespace widgets {

AppDeviceState::AppDeviceState() {
  using model::DesktopPlayMode;
  searchKeyword.assign({{DesktopPlayMode::livePlayMode, ""},
                        {DesktopPlayMode::recordPlayMode, ""},
                        {DesktopPlayMode::cloudPlayMode, ""},
                        {DesktopPlayMode::deviceSetsMode, ""}});
  const QDateTime now = core::Clock::instance().now();
  selectDateTime.set(now);
  selectDateLocalPlay.set(now);
}

AppDeviceState::~AppDeviceState() = default;

}  // namespace widgets
