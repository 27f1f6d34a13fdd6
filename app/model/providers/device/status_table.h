// The status field table: the ordered rows by which one status reply becomes fields of
// the device's DeviceModel and values of the per-device store. Store keys are built
// from the session's id (S) or the model's id (M); they differ when an NVR channel's
// reply comes through the NVR's session. The store answers from memory, so the rows
// run synchronously; the follow-ups some rows start (factory query, bird detection,
// BK wake-up flag, power switch) are not awaited.
#pragma once

#include <memory>
#include <string>

namespace device {
class P2PBasisDevice;
struct StatusResult;
}  // namespace device
namespace stores {
class DeviceManager;
}

namespace model {

class DeviceModel;
class DeviceProvider;

struct StatusContext {
  DeviceProvider& provider;
  device::P2PBasisDevice& session;
  std::string sid;  // S: the session's id
  std::shared_ptr<DeviceModel> model;
  const device::StatusResult& reply;
  stores::DeviceManager& devices;
  bool channel = false;  // an NVR channel model
  const std::string& mid() const;  // M: the model's id
};

// Runs every row in order. A malformed integer (an int! row) is logged and treated as
// absent; the other rows still run.
void runStatusRows(StatusContext& context);

}  // namespace model
