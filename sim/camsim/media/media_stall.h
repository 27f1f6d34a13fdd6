// Devices whose media is held back: by the "stall_media" control line, their live video
// and sound (and an NVR's, or one of its channel cameras') stop leaving while their
// sessions stay open and their commands are still answered, as a camera whose encoder
// hangs; by a link fault (link_faults.h), while their whole link stands still. Either
// holds the media; each ends only its own.
#pragma once

#include <string>

namespace camsim::media {

void setMediaStalled(const std::string& deviceId, bool stalled);
void setLinkStalled(const std::string& deviceId, bool stalled);
bool isMediaStalled(const std::string& deviceId);

}  // namespace camsim::media
