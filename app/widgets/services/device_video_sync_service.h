// The process-wide record of the active play mode. Its least form: it remembers the
// mode the home page switched to; the pausing of pages that are not shown comes with
// the video pages.
#pragma once

#include "core/controller.h"
#include "core/rx.h"

namespace widgets {

enum class DesktopPlayMode { livePlayMode = 0, recordPlayMode = 1, cloudPlayMode = 2, deviceSetsMode = 3 };

class DeviceVideoSyncService : public core::Controller {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "DeviceVideoSyncService";

  void switchPlayMode(DesktopPlayMode mode);

  core::Rx<DesktopPlayMode> playMode{DesktopPlayMode::livePlayMode};
};

}  // namespace widgets
