// The humanoid-judgement page's route arguments: the device and who opened it.
#pragma once

#include <QString>

#include "model/interface/provider_types.h"

namespace pages {

struct AppDoorbellMonitorJudgeArgs {
  model::ModelPtr model;
  QString refer;  // "DorMonitor" from the detection tab
};

}  // namespace pages
