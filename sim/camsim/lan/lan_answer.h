// A device's answer to the LAN search probe, from the "lan" block of its fixture entry:
//
//   "lan": {"address": "192.168.1.20", "mask": "255.255.255.0", "gateway": "192.168.1.1",
//           "dns1": "192.168.1.1", "dns2": "8.8.8.8", "mac": "00:11:22:33:44:55",
//           "port": 80, "name": "porch", "system_ver": "1.2.3", "app_ver": "4.5.6",
//           "user": "admin", "password": "...", "system_mode": 16, "dhcp": 1,
//           "wifi_mac": "A1B2C3", "wifi_ap_mac": "D4E5F6", "size": 524, "kind": [1, 8]}
//
// Every member is optional: the address defaults to the one the answer goes out from
// (as a camera reports its own), the MAC to the status "mac" when it reads as six bytes,
// the name to the status "alias" (else the id), the system version to the status
// "sys_ver", the user to "admin", the password to the device's, `system_mode` to 16 for an NVR and 0 otherwise, `size` to 524 (the record's
// 324 bytes, zero-padded; a smaller size cuts the record), `kind` to 01 08. Texts longer
// than their field are cut. Devices without a "lan" block do not answer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "device.h"

namespace camsim {

// The probe a search sends: "DH", 1, 1.
bool isSearchProbe(const uint8_t* data, std::size_t size);

// The device's answer sent from `ownAddress` (a numeric IPv4 text); none without a
// "lan" block. Throws std::runtime_error for a block that is not an object or holds a
// member of the wrong kind.
std::optional<std::vector<uint8_t>> searchAnswerOf(const Device& device, const std::string& ownAddress = {});

}  // namespace camsim
