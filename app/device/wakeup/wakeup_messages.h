// The JSON messages of the wake-up servers: what the client sends to a master and to
// a node (before signing), and the answers and pushed events it reads. Readers never
// throw: a text that is not a JSON object, or lacks what its event needs, gives none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json_util.h"
#include "device/wakeup/wakeup_state.h"

namespace device {

// Whether a master keeps the device on one of its nodes.
core::json::OrderedJson getDeviceInfoMessage(const std::string& did);
// A node: announce the client, wake a device, ask a device's state.
core::json::OrderedJson registerMessage();
core::json::OrderedJson wakeupMessage(const std::string& did);
core::json::OrderedJson getStatusMessage(const std::string& did);

// The master's answer to "getDeviceInfo".
struct MasterAnswer {
  std::string did;
  bool hasNode = false;  // "ret" 1
  std::string nodeIp;
  int nodePort = 0;
};
std::optional<MasterAnswer> readMasterAnswer(const std::string& text);

// A node's "getStatus" answer or pushed state event.
struct NodeReport {
  std::string did;
  DeviceWakeupState state = DeviceWakeupState::offline;
  // Of an "offline" or "LBS" status answer: its "offlineTime" (0 when missing).
  std::optional<int64_t> offlineTime;
};
std::optional<NodeReport> readNodeReport(const std::string& text);

}  // namespace device
