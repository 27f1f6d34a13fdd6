// The detection-distance page's route arguments: the device and who opened it.
#pragma once

#include <QString>

#include "model/interface/provider_types.h"

namespace pages {

struct AppDetectionDistanceArgs {
  model::ModelPtr model;
  QString refer;  // "distance" from the detection tab
};

}  // namespace pages
