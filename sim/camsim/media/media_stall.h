// Devices whose media is held back by a control line: their live video and sound (and
// an NVR's, or one of its channel cameras') stop leaving while their sessions stay open
// and their commands are still answered, as a camera whose encoder hangs.
#pragma once

#include <string>

namespace camsim::media {

void setMediaStalled(const std::string& deviceId, bool stalled);
bool isMediaStalled(const std::string& deviceId);

}  // namespace camsim::media
