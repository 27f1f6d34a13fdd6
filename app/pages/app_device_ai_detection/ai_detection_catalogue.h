// The catalogue of the AI detection tab: the kinds of entry, one entry of the list, and
// the table of the sixteen entries with the gate each passes on the camera's model. The
// legacy rule table says, per AiType, where the camera's rule, its plans and its
// has-plan flag live in the DeviceModel.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/rx.h"
#include "model/view_model/ai_type.h"

namespace model {
class AIDetectModel;
class DeviceModel;
class PlanModel;
}  // namespace model

namespace pages {

enum class DesktopAiDetectionKind { legacy, smokeSensor, v2Human, v2Vehicle, v2Pet, v2Package, v2Area };

// A distinct icon per entry; the view draws each.
enum class AiDetectionIcon {
  personSearch, car, pet, package, area, bird, personStay, parking, crossLine, offPost, retrograde, fire,
  electricBike, smoke,
};

struct DesktopAiDetectionItem {
  std::string id;
  DesktopAiDetectionKind kind = DesktopAiDetectionKind::legacy;
  std::optional<model::AiType> aiType;
  std::string title;        // a translation key
  std::string description;  // a translation key
  AiDetectionIcon icon = AiDetectionIcon::area;

  bool isV2Hardware() const;
  bool operator==(const DesktopAiDetectionItem&) const = default;
};

// The entries whose gates pass on the device, in display order: a reported V2 area or
// package switch (on or off) hides the legacy entry of the same detection.
std::vector<DesktopAiDetectionItem> buildDetectionItems(const model::DeviceModel& device);

// The plans of a legacy type and whether the camera reported a plan for it; none for
// bird recognition and any type outside the rule table.
const core::RxList<std::shared_ptr<model::PlanModel>>* legacyPlans(const model::DeviceModel& device, model::AiType type);
bool legacyHasPlan(const model::DeviceModel& device, model::AiType type);
// The number of regions of the held rule (0 without one or for a type without areas).
int legacyAreaCount(const model::DeviceModel& device, model::AiType type);

// The held rule of a type, or null.
std::shared_ptr<model::AIDetectModel> legacyRule(const model::DeviceModel& device, model::AiType type);
// Parses a rule read from the camera into the type's holder. An empty or unparsable
// answer leaves the holder as it is: a rule with the class's defaults written back
// would replace the camera's regions and lines. True when a rule was stored.
bool assignLegacyRule(model::DeviceModel& device, model::AiType type, const nlohmann::json& rule);

}  // namespace pages
