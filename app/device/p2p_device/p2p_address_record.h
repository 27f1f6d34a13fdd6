// The device's P2P address record (kept by the capability cache): a JSON object with
// the own-stack id "did", the service "address" and the connect mode "type".
#pragma once

#include <optional>
#include <string>

namespace device {

struct P2PAddressRecord {
  bool present = false;  // a non-empty record is stored
  bool isObject = false;
  bool hasType = false;
  int type = 0;
  std::optional<std::string> did;
  std::optional<std::string> address;
};

// The stored record of the device (nothing present when none is stored).
P2PAddressRecord readP2PAddressRecord(const std::string& deviceId);

}  // namespace device
