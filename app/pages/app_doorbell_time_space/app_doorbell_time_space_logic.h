// The AOV interval page's controller: takes the caller's device, the caller's selected
// index observable and who opened it; a row's click marks it and, from the AOV card or
// the out-of-plan interval, sends the interval to the device without waiting.
#pragma once

#include <any>
#include <functional>

#include "core/super_put_controller.h"
#include "pages/app_doorbell_time_space/app_doorbell_time_space_args.h"
#include "pages/app_doorbell_time_space/app_doorbell_time_space_state.h"

namespace model {
class IDeviceSettingProvider;
}

namespace pages {

// The rows' part of the controller.
class SpaceCellLogic {
 public:
  static constexpr const char* kTypeName = "SpaceCellLogic";
  SpaceCellLogic(AppDoorbellTimeSpaceState& state, std::function<model::IDeviceSettingProvider*()> settings)
      : state_(state), settings_(std::move(settings)) {}

  void clickSelectedSpaceTime(int index);

 private:
  AppDoorbellTimeSpaceState& state_;
  std::function<model::IDeviceSettingProvider*()> settings_;
};

class AppDoorbellTimeSpaceLogic : public core::SuperPutController<AppDoorbellTimeSpaceState> {
 public:
  static constexpr const char* kTypeName = "AppDoorbellTimeSpaceLogic";

  explicit AppDoorbellTimeSpaceLogic(std::any argsData = {});

  void onInit() override;
  SpaceCellLogic& spaceCell() { return space_cell_; }

 private:
  std::any args_;
  SpaceCellLogic space_cell_;
};

}  // namespace pages
