// The play mode active in the process, which decides the NVR channel a desktop
// wrapper shows. The device video sync service owns the value; until it exists,
// callers and tests set it here.
#pragma once

#include "core/rx.h"

namespace model {

enum class DesktopPlayMode { livePlayMode, recordPlayMode, cloudPlayMode, deviceSetsMode };

// The process-wide slot (live play at start).
core::Rx<DesktopPlayMode>& activePlayMode();

}  // namespace model
