#include "pages/app_device_monitor/regional_cell_logic.h"

#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/detection_area/detection_area_dialog.h"

namespace pages {

RegionalCellLogic::RegionalCellLogic(AppDeviceMonitorState& state)
    : state_(state), opener_([](std::shared_ptr<model::DeviceModel> device, CustomAreaType type) -> QCoro::Task<void> {
        (void)co_await openDetectionAreaDialog(std::move(device), type);
      }) {}

CustomAreaType RegionalCellLogic::areaTypeOf(const model::DeviceModel& device) {
  return device.motionPushEnable.value() == 5 || device.isSupportLowPower.value() == true ? CustomAreaType::HumanDetect
                                                                                          : CustomAreaType::MoveDetect;
}

QCoro::Task<void> RegionalCellLogic::clickReg() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device || !opener_) co_return;
  const Opener opener = opener_;  // a test may put another while this one runs
  co_await opener(device, areaTypeOf(*device));
}

}  // namespace pages
