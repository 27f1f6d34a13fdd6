// What the detection-distance page follows: the device, and the distance the device
// last confirmed (put back when a change is refused).
#pragma once

#include <cstdint>
#include <optional>

#include "model/interface/provider_types.h"

namespace pages {

class AppDetectionDistanceState {
 public:
  static constexpr const char* kTypeName = "AppDetectionDistanceState";

  model::ModelPtr deviceModel;
  std::optional<int64_t> tempDetectionRange;
};

}  // namespace pages
