// What the memory-card recording tab's parts share with their controller: the tab
// state, the controller (which ends the parts' waits when it goes), the page view the
// sheets and messages open over, and which plan lists the current load read.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "pages/app_device_tf_video/app_device_tf_video_state.h"

namespace model {
class DeviceModel;
}

namespace pages {

struct TfVideoHost {
  enum class PlanList { timed, motion };

  AppDeviceTfVideoState& state;
  QPointer<QObject> owner;
  QPointer<QWidget> view;
  uint64_t load = 0;  // loads count from 1
  std::weak_ptr<model::DeviceModel> loadedDevice;
  uint64_t timedReadBy = 0;
  uint64_t motionReadBy = 0;

  // The current load of `device` read that list successfully: only then may its words
  // go back to the camera (the model's list is that camera's own).
  bool planListRead(PlanList list, const std::shared_ptr<model::DeviceModel>& device) const {
    const uint64_t by = list == PlanList::timed ? timedReadBy : motionReadBy;
    return device && by != 0 && by == load && loadedDevice.lock() == device && state.device() == device;
  }
  void markRead(PlanList list, uint64_t number) { (list == PlanList::timed ? timedReadBy : motionReadBy) = number; }
};

}  // namespace pages
