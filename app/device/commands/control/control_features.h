// The feature sub-commands of the network, power, PTZ and baby-care families, made
// for the creation pass.
#pragma once

#include <memory>

#include "device/commands/camera_command.h"

namespace device {

// The object of `slot` when one of these families owns it, else null.
std::unique_ptr<FeatureCommand> makeControlFeature(FeatureSlot slot, CameraDevice& session);

}  // namespace device
