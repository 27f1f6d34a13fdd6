// File names of the pictures a device player writes for its cells.
#pragma once

#include <cstdint>
#include <string>

namespace device_player {

// The picture of channel c beside `path`: the same folder, the file stem, "_", c
// and the extension ("/" as separator); empty for a negative channel.
std::string MakeChannelSnapshotPath(const std::string& path, int32_t channel);

}  // namespace device_player
