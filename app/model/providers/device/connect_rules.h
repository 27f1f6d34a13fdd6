// The two rules the connect paths apply to a camera's session and model: who is admin,
// and which offline time the model shows.
#pragma once

namespace device {
class CameraDevice;
}

namespace model {

class DeviceInfo;
class DeviceModel;

// Admin when nobody is recorded as owner or the signed-in user is; a shared device
// never is.
void applyAdminRule(device::CameraDevice& session, const DeviceInfo& entry, const DeviceModel& model);
// The session's offline time ("-10" kept as it is), emptied when it lies before the
// device was bound; an empty one leaves the model's value.
void applyOfflineTime(const device::CameraDevice& session, const DeviceInfo& entry, DeviceModel& model);

}  // namespace model
