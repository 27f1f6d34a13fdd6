#include "pages/app_device_setting/widgets/call_mode/call_mode_logic.h"

#include "core/clock.h"
#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"

namespace pages {

using namespace app_device_setting;

void CallModeLogic::clickOneSelected() {
  state_.currentIntercom.set(false);
  core::launch(clickSave(), "call mode save");
}

void CallModeLogic::clickTwoSelected() {
  state_.currentIntercom.set(true);
  core::launch(clickSave(), "call mode save");
}

QCoro::Task<void> CallModeLogic::clickSave() {
  auto self = core::guard(this);
  co_await core::sleepFor(kSaveDelay);
  CORE_GUARD_OR_RETURN(self);
  auto device = state_.device();
  auto* provider = deviceProvider();
  bool stored = false;
  if (device && provider) stored = co_await provider->setCurrentIntercomState(device->id, state_.currentIntercom.value());
  CORE_GUARD_OR_RETURN(self);
  if (!stored) settingSnack("设置失败");
}

}  // namespace pages
