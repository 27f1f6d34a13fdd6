#include "pages/app_doorbell_time_space/app_doorbell_time_space_logic.h"

#include <charconv>

#include "core/coro.h"
#include "core/navigator.h"
#include "model/interface/i_device_setting_provider.h"

namespace pages {

namespace {

std::optional<int64_t> decimal(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

void SpaceCellLogic::clickSelectedSpaceTime(int index) {
  state_.selectedIndex->set(index);
  const model::ModelPtr device = state_.deviceModel;
  if (!device || index < 0 || static_cast<size_t>(index) >= device->aovIntervalList.size()) return;
  const std::optional<int64_t> seconds = decimal(device->aovIntervalList[static_cast<size_t>(index)]);
  if (!seconds) return;  // marked, but nothing that is no interval reaches the device
  model::IDeviceSettingProvider* settings = settings_();
  if (!settings) return;
  // Started, not awaited: the page does not look at the answer.
  if (state_.fromWorkMode == 2) core::launch(settings->setOutPlanWakeInterval(device, *seconds), "setOutPlanWakeInterval");
  else if (state_.fromWorkMode == 3) core::launch(settings->setAOVModeDuration(device, *seconds), "setAOVModeDuration");
}

AppDoorbellTimeSpaceLogic::AppDoorbellTimeSpaceLogic(std::any argsData)
    : args_(std::move(argsData)),
      space_cell_(state(), [] { return core::tryFind<model::IDeviceSettingProvider>(); }) {
  lazyPut<SpaceCellLogic>(space_cell_);
}

void AppDoorbellTimeSpaceLogic::onInit() {
  // The initial route of a nested navigator carries none: the dialog's route does.
  const std::any* args = &args_;
  if (!args->has_value() && core::Navigator::root()) args = &core::Navigator::root()->arguments();
  if (const auto* given = std::any_cast<AppDoorbellTimeSpaceArgs>(args)) {
    auto& s = state();
    s.deviceModel = given->model;
    s.fromWorkMode = given->fromWorkMode;
    if (given->selectedIndex) s.selectedIndex = given->selectedIndex;
  }
  SuperPutController::onInit();
}

}  // namespace pages
