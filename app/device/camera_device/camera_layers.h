// The layers of a CameraDevice, in their fixed order. A later layer's member takes
// precedence over an earlier one's; tear-down runs from the last layer to the first.
// A command family joins by putting its factory into its row.
#pragma once

#include <array>
#include <memory>
#include <string_view>

namespace device {

class CameraDevice;
class DeviceLayer;

using LayerFactory = std::unique_ptr<DeviceLayer> (*)(CameraDevice& session);

struct CameraLayerRow {
  std::string_view name;
  LayerFactory make;  // null until the family exists
};

const std::array<CameraLayerRow, 23>& cameraLayers();

}  // namespace device
