// What a live cell stands for when the keyboard or a cell's overlay moves a pan-tilt
// camera: the resolved cell (`PtzOverlaySlot`), what commands go to
// (`PtzControlTarget`), and which axes the cell can move. The rules here read only
// the device models; the controller resolves cells from its state.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages {

// One resolved cell, built fresh on every resolution.
struct PtzOverlaySlot {
  int globalIndex = -1;
  std::shared_ptr<model::DeviceDesktop> desktopModel;  // the NVR for a channel
  std::shared_ptr<model::DeviceModel> camera;          // the model with the motor
  int channel = 0;                                     // NVR channel, or the camera's stream index
  int motor = 0;
  std::optional<int> currBinocular;  // none for NVR channels
};

// The device a keyboard or overlay movement sends to.
struct PtzControlTarget {
  std::shared_ptr<model::DeviceModel> device;            // the NVR itself for a channel
  std::shared_ptr<model::DeviceModel> capabilityDevice;  // the slot's camera
  std::string deviceId;
  int motor = 0;
  bool isNvr = false;
  int nvrChannel = -1;
  std::optional<int> currBinocular;

  // Same device id, motor, NVR flag, channel and lens; the models are not compared.
  bool isSameTarget(const PtzControlTarget& other) const;
};

struct LivePtzOverlayCapabilities {
  bool horizontal = false;
  bool vertical = false;
  bool operator==(const LivePtzOverlayCapabilities&) const = default;
};

// The camera has a motor and, behind an NVR, is the first sensor of its camera.
bool isPtzCameraControllable(const model::DeviceModel& camera, bool isNvr);
// The motor that moves the picture of a camera's stream `channel`; none when that
// stream has no motor of its own to move.
std::optional<int> resolvePtzMotorForLiveChannel(const model::DeviceModel& camera, int channel, int currentMotor);
// The lens index of a binocular camera; none for multi-sensor streams and cameras
// without lenses.
std::optional<int> resolvePtzBinocularForLiveChannel(const model::DeviceModel& camera);
// The axes of a slot; none when it can move neither.
std::optional<LivePtzOverlayCapabilities> ptzOverlayCapabilitiesForSlot(const PtzOverlaySlot& slot);
PtzControlTarget buildPtzControlTarget(const PtzOverlaySlot& slot);
// The slot of a cell at `globalIndex` showing `desktop`'s stream `channel` (an NVR's
// channel number, or a camera's stream index); none when the camera behind it cannot
// be moved from that cell (no motor, privacy on, a stream without a motor).
std::optional<PtzOverlaySlot> ptzSlotOfCell(int globalIndex, std::shared_ptr<model::DeviceDesktop> desktop,
                                            int channel);

}  // namespace pages
