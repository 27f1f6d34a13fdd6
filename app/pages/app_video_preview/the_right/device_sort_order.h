// The user's own order of the device list while it is edited: the reference list of
// every device in the order being edited, the ids of the order last saved (or last taken
// from the device list), the move of one row of the shown list, the restore of the saved
// order, and the order applied to the device-list controller's lists. Pure list logic;
// the live page controller adds the store, the prompts and the edited flag. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "model/records/device_sort_model.h"

namespace model {
class DeviceModel;
class DeviceDesktop;
}  // namespace model
namespace widgets {
class AppDeviceState;
}

namespace pages {

using SortModelList = std::vector<std::shared_ptr<model::DeviceModel>>;
using SortIdList = std::vector<std::string>;

class DeviceSortOrder {
 public:
  // `modelList` is the live page state's list; this object keeps the saved ids.
  explicit DeviceSortOrder(core::Rx<SortModelList>& modelList) : modelList_(modelList) {}

  // The ids of the reference list, in order.
  SortIdList currentIds() const;
  const SortIdList& savedIds() const { return savedIds_; }
  bool isChanged() const { return savedIds_ != currentIds(); }
  // Takes the device list's present order as the reference and as the saved order.
  void takeFrom(const std::vector<std::shared_ptr<model::DeviceModel>>& devices);
  // The present order becomes the saved one.
  void markSaved() { savedIds_ = currentIds(); }

  // Moves the row `oldPosition` of the shown ids to `newPosition` (counted with the row
  // still in its old place) within the reference list: in front of the shown row that
  // follows it there, else after the one before it. False when nothing moved.
  bool move(const SortIdList& shownIds, int oldPosition, int newPosition);
  // Saved devices by their saved positions first, the others after them in their order.
  void restoreSaved();
  // One entry per device of the reference list, positions counted from 1.
  std::vector<model::DeviceSortModel> entries() const;
  // Sorts the controller's devices and entries by their place in the reference list
  // (a device not in it after all others) and tells the observers of both lists.
  void applyTo(widgets::AppDeviceState& list) const;

 private:
  core::Rx<SortModelList>& modelList_;
  SortIdList savedIds_;
};

}  // namespace pages
