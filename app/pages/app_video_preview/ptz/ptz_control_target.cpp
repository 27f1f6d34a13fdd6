/*
 * Turns a live cell into what a pan-tilt movement needs: a motor, a lens index, the axes that can
 * move and the device that takes the commands. ptzSlotOfCell finds the camera behind the cell,
 * rejects one that cannot be moved, then settles motor and lens into a slot.
 * ptzOverlayCapabilitiesForSlot and buildPtzControlTarget work from that slot alone. The motor of
 * a multi-stream camera comes from an ordered rule table; nothing else is kept between calls.
 */
#include "pages/app_video_preview/ptz/ptz_control_target.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/ptz/ptz_support.h"

namespace pages {

namespace ptz_control_target {

// What the motor table's conditions read of a camera.
struct Traits {
  bool bino;         // supportBinocularMutil
  bool multi;        // isSupportMultiMotor or supportMultiMotor 6
  bool multiMotor6;  // supportMultiMotor 6
  int64_t split;
  int64_t sensors;  // devSensorNum
  bool threeSensorBinocular;
  bool singleOrManualZoom;  // isSupportSingleMotor or supportManualZoom 1
};

// An unset supportBinocularMutil counts as false. supportMultiMotor 6 sets multi as well, so rows
// that ask for multi also take those cameras.
Traits traitsOf(const model::DeviceModel& camera) {
  const bool multiMotor6 = camera.supportMultiMotor.value() == 6;
  return {camera.supportBinocularMutil.value().value_or(false),
          camera.isSupportMultiMotor.value() || multiMotor6,
          multiMotor6,
          camera.splitScreen.value(),
          camera.devSensorNum.value(),
          camera.supportThreeSensorBinocular.value(),
          camera.isSupportSingleMotor.value() || camera.supportManualZoom.value() == 1};
}

using Motors = std::map<int, int>;  // channel -> motor; a channel not listed has none
// Channel 1 has no entry, so it has no motor in the rows that use this map.
const Motors kPost{{2, 1}, {3, 2}};
const Motors kNone{};

// Channels other than 0, per sensor-stream kind: the first row of the kind whose
// condition holds decides (no row: none).
struct MotorRow {
  int64_t streams;
  std::function<bool(const Traits&)> when;
  Motors motors;
};

// Row order is part of the rule, since conditions overlap within a kind. With 3 streams, two
// sensors, bino and multi true, threeSensorBinocular false and split 0, channel 2 gets motor 1
// from the bino-and-multi row; with the plain bino row above it, channel 2 would get none.
const std::vector<MotorRow>& motorTable() {
  static const std::vector<MotorRow> table{
      {1, [](const Traits& t) { return t.bino; }, {{1, 0}}},
      {2, [](const Traits& t) { return t.multiMotor6 && t.split == 0; }, {{1, 1}, {2, 2}, {3, 2}}},
      {3, [](const Traits& t) { return t.sensors == 1 || t.threeSensorBinocular; }, {{1, 0}}},
      {3, [](const Traits& t) { return t.bino && t.multi && t.split != 1; }, {{1, 0}, {2, 1}, {3, 2}}},
      {3, [](const Traits& t) { return t.bino; }, {{1, 0}}},
      {3, [](const Traits& t) { return t.multi && t.split != 1; }, {{1, 1}, {2, 2}}},
      {4, [](const Traits& t) { return t.split > 0; }, kNone},
      {4, [](const Traits& t) { return t.singleOrManualZoom || t.multi; }, kPost},
      {5, [](const Traits& t) { return !t.multi; }, kNone},
      {5, [](const Traits& t) { return t.sensors == 2 && t.multiMotor6; }, {{1, 1}, {2, 2}, {3, 2}}},
      {5, [](const Traits& t) { return t.sensors == 2; }, kNone},
      {5, [](const Traits&) { return true; }, kPost},
  };
  return table;
}

}  // namespace ptz_control_target

using namespace ptz_control_target;

bool PtzControlTarget::isSameTarget(const PtzControlTarget& other) const {
  return deviceId == other.deviceId && motor == other.motor && isNvr == other.isNvr &&
         nvrChannel == other.nvrChannel && currBinocular == other.currBinocular;
}

bool isPtzCameraControllable(const model::DeviceModel& camera, bool isNvr) {
  if (!camera.haveMotor.value().value_or(false)) return false;
  return !isNvr || camera.chnCurrentSensor == 0;
}

std::optional<int> resolvePtzMotorForLiveChannel(const model::DeviceModel& camera, int channel, int currentMotor) {
  if (channel < 0) return std::nullopt;
  const int64_t streams = camera.supportMutilSensorStream.value();
  if (streams <= 0) return currentMotor;
  // Stream 0 belongs to motor 0 whatever the traits say, which is why the table covers the other
  // channels only.
  if (channel == 0) return 0;
  const Traits traits = traitsOf(camera);
  for (const MotorRow& row : motorTable()) {
    if (row.streams != streams || !row.when(traits)) continue;
    const auto it = row.motors.find(channel);
    // The matching row is final even when it omits the channel. With 4 streams and split 1,
    // channel 2 ends here with none, although a later row could give it motor 1.
    if (it == row.motors.end()) return std::nullopt;
    return it->second;
  }
  return std::nullopt;
}

std::optional<int> resolvePtzBinocularForLiveChannel(const model::DeviceModel& camera) {
  if (camera.supportMutilSensorStream.value() >= 1 || !camera.supportBinocular.value().value_or(false))
    return std::nullopt;
  const auto value = camera.binocularValue.value();
  // A binocular camera still gets an index when its current lens is unknown. With lenses 10 and
  // 20, a value of 20 gives 1, while 30 or no value gives 0.
  if (camera.binoculars.empty() || !value) return 0;
  const auto it = std::find(camera.binoculars.begin(), camera.binoculars.end(), *value);
  return it == camera.binoculars.end() ? 0 : static_cast<int>(it - camera.binoculars.begin());
}

std::optional<LivePtzOverlayCapabilities> ptzOverlayCapabilitiesForSlot(const PtzOverlaySlot& slot) {
  const std::string kind = ptzMotorKindOf(slot.camera.get());
  LivePtzOverlayCapabilities caps{isPtzHorizontalSupported(kind),
                                  isPtzVerticalSupported(slot.camera.get(), kind, slot.motor)};
  if (!caps.horizontal && !caps.vertical) return std::nullopt;
  return caps;
}

PtzControlTarget buildPtzControlTarget(const PtzOverlaySlot& slot) {
  PtzControlTarget target;
  const bool isNvr = slot.desktopModel && slot.desktopModel->isNvr;
  if (slot.desktopModel) target.device = slot.desktopModel->ownDeviceModel();
  target.capabilityDevice = slot.camera;
  target.deviceId = target.device ? target.device->id : std::string();
  target.motor = slot.motor;
  target.isNvr = isNvr;
  // A camera's stream index is dropped here, so cells on different streams of one camera are the
  // same target when motor and lens agree.
  target.nvrChannel = isNvr ? slot.channel : -1;
  target.currBinocular = slot.currBinocular;
  return target;
}

std::optional<PtzOverlaySlot> ptzSlotOfCell(int globalIndex, std::shared_ptr<model::DeviceDesktop> desktop,
                                            int channel) {
  if (!desktop) return std::nullopt;
  std::shared_ptr<model::DeviceModel> camera;
  // An NVR channel outside nvrList leaves camera null, which the check below turns into none.
  if (!desktop->isNvr) camera = desktop->ownDeviceModel();
  else if (channel >= 0 && channel < static_cast<int>(desktop->nvrList.size()))
    camera = desktop->nvrList[static_cast<size_t>(channel)];
  if (!camera || !isPtzCameraControllable(*camera, desktop->isNvr) || isPtzPrivacyOn(*camera)) return std::nullopt;
  const int current = static_cast<int>(desktop->currentMotorId.value());
  // For an NVR the channel is not a stream index, so the NVR's current motor is taken without the
  // table.
  const auto motor = desktop->isNvr ? std::optional<int>(current) : resolvePtzMotorForLiveChannel(*camera, channel, current);
  if (!motor) return std::nullopt;
  const auto lens = desktop->isNvr ? std::nullopt : resolvePtzBinocularForLiveChannel(*camera);
  return PtzOverlaySlot{globalIndex, std::move(desktop), std::move(camera), channel, *motor, lens};
}

}  // namespace pages
