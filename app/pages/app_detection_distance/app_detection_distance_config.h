// The detection-distance page's route "/app_detection_distance", its binding, and the
// opener the detection tab calls (an 860 x 660 dialog with a navigator of its own).
#pragma once

#include <QCoroTask>
#include <any>

#include "core/route.h"
#include "model/interface/provider_types.h"

namespace pages {

class AppDetectionDistanceBinding {
 public:
  static void dependencies(std::any argsData);
};

class AppDetectionDistanceConfig {
 public:
  static constexpr const char* kRoute = "/app_detection_distance";
  static core::RouteEntry getPage();
};

QCoro::Task<void> openDetectionDistanceDialog(model::ModelPtr device);

}  // namespace pages
