#include "pages/app_device_monitor/regional_cell_logic.h"

#include "core/overlay_messages.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"

namespace pages {

RegionalCellLogic::RegionalCellLogic(AppDeviceMonitorState& state)
    : state_(state), opener_([](std::shared_ptr<model::DeviceModel>, CustomAreaType) -> QCoro::Task<void> {
        co_await core::Toast::toast(nullptr, shell::trKey("本客户端暂不支持此项修改"));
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
