// The AOV interval page's route arguments. `selectedIndex` is the caller's own
// observable: the page writes the chosen row into it, so the caller follows at once.
#pragma once

#include <memory>

#include "core/rx.h"
#include "model/interface/provider_types.h"
#include "model/view_model/device_model.h"

namespace pages {

struct AppDoorbellTimeSpaceArgs {
  model::ModelPtr model;
  // Who opened the page: 1 the work-mode plan editor (nothing is sent), 2 the wake
  // interval outside the plans, 3 the AOV card (the AOV wake interval).
  int fromWorkMode = 1;
  std::shared_ptr<core::Rx<int>> selectedIndex;
};

}  // namespace pages
