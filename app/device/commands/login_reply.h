// Which replies answer a login: a camera's status reply (0x6001), or a trans-command
// reply (0x60D1) holding only "result" or the user counts. An NVR's login also takes
// a status or trans-command reply that names the NVR ("devtype" "nvr", its id as
// "vuid", or "maxchn"). The bytes are the device's, read as a reply map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace device {

inline constexpr int kStatusReplyId = 0x6001;
inline constexpr int kTransCmdReplyId = 0x60D1;

bool isLoginReply(bool nvr, const std::string& deviceId, int cmd, const std::vector<uint8_t>& data);

}  // namespace device
