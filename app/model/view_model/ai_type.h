// The legacy AI detection functions that the AI setting operations take, with the
// table that maps each to its plan on the device (plan type code and record prefix)
// and to the code of its JSON configuration.
#pragma once

#include <array>
#include <string>
#include <string_view>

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
  // A kind the devices know that no operation distinguishes; it maps like a kind
  // without a row of its own.
  otherDetect,
  electricBicycleDetect,
};

struct AiTypeRow {
  AiType type;
  std::string_view name;
  int planCode;
  // Empty: the kind keeps no plan record of its own.
  std::string_view recordPrefix;
  int configCode;
};

inline constexpr std::array<AiTypeRow, 11> kAiTypeRows{{
    {AiType::areaIntrusion, "areaIntrusion", 14, "region_entry", 0},
    {AiType::personStay, "personStay", 15, "person_stay", 1},
    {AiType::illegalParking, "illegalParking", 16, "car_stay", 2},
    {AiType::crossBorder, "crossBorder", 17, "line_cross", 3},
    {AiType::offPostMonitor, "offPostMonitor", 18, "person_onduty", 4},
    {AiType::carRetrograde, "carRetrograde", 19, "car_retrograde", 5},
    {AiType::packageDetect, "packageDetect", 20, "package_detect", 6},
    {AiType::fireSmokeDetect, "fireSmokeDetect", 12, "fire", 7},
    {AiType::birdDetect, "birdDetect", 14, "", 0},
    {AiType::otherDetect, "otherDetect", 14, "", 0},
    {AiType::electricBicycleDetect, "electricBicycleDetect", 21, "motorcycle", 9},
}};

// The kind's row; a value outside the enumeration gets plan code 14, no prefix and
// configuration code 0.
constexpr AiTypeRow aiTypeRow(AiType type) {
  for (const auto& row : kAiTypeRows) {
    if (row.type == type) return row;
  }
  return {type, "", 14, "", 0};
}

// "AiType." followed by the member name.
inline std::string aiTypeText(AiType type) { return "AiType." + std::string(aiTypeRow(type).name); }

}  // namespace model
