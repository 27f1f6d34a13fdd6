// The device list's selection as the PTZ targets see it: a cell's overlay taking over
// makes the cell's device (and NVR channel) the selected list row.
#pragma once

#include <memory>
#include <optional>

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages {

class LiveRowSelection {
 public:
  virtual ~LiveRowSelection() = default;
  virtual void syncSelectItems(std::shared_ptr<model::DeviceModel> device, int row,
                               bool invalidatePendingSelection = true,
                               std::optional<int> preferredGlobalIndex = std::nullopt) = 0;
  virtual void syncSelectSubItems(std::shared_ptr<model::DeviceDesktop> entry, int row, int channel,
                                  bool invalidatePendingSelection = true,
                                  std::optional<int> preferredGlobalIndex = std::nullopt) = 0;
};

}  // namespace pages
