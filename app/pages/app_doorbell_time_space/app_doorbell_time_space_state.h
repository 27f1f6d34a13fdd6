// What the AOV interval page follows.
#pragma once

#include <memory>

#include "core/rx.h"
#include "model/interface/provider_types.h"
#include "model/view_model/device_model.h"

namespace pages {

class AppDoorbellTimeSpaceState {
 public:
  static constexpr const char* kTypeName = "AppDoorbellTimeSpaceState";

  model::ModelPtr deviceModel;
  // Replaced by the caller's observable when the arguments bring one.
  std::shared_ptr<core::Rx<int>> selectedIndex = std::make_shared<core::Rx<int>>(0);
  int fromWorkMode = 0;
};

}  // namespace pages
