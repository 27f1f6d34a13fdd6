// The legacy AI detection functions that the AI setting operations take.
#pragma once

namespace model {

enum class AiType {
  areaIntrusion,
  personStay,
  illegalParking,
  crossBorder,
  offPostMonitor,
  carRetrograde,
  packageDetect,
  fireSmokeDetect,
  birdDetect,
  electricBicycleDetect,
};

}  // namespace model
