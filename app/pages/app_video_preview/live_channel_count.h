// How many live channels (one cell each) a device that is not an NVR shows: its main
// lens, a virtual whole picture, and the further sensors of multi-lens models.
#pragma once

namespace model {
class DeviceModel;
}

namespace pages {

// 1 to 4.
int normalLiveChannelCount(const model::DeviceModel& device);

}  // namespace pages
